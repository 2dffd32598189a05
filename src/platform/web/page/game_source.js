// Where the player's game comes from. A page exported with its game has a
// game.json beside index.html, and every file it lists is fetched. A page
// without one shows the "choose a game" screen: a folder picker, a folder
// (or a .zip file) dropped on the page, or a .zip picked as a file. The
// engine takes what this gives (web_game_source.cpp) and writes it into
// its file system at /game; a .zip is unpacked there by the engine's own
// ZIP reader.
(function () {
  'use strict';
  const Module = (window.Module = window.Module || {});

  // A path from outside (a game.json, a picked folder) as the engine's
  // own ZIP reader reduces a member's name: `/` or `\` between folders,
  // empty and "." parts dropped, control characters removed; null for one
  // that climbs ("..") or names a drive, which could reach past /game.
  function cleanPath(path) {
    const parts = [];
    for (let part of String(path).split(/[\\/]/)) {
      part = part.replace(/[\u0000-\u001f\u007f]/g, '');
      if (part === '' || part === '.') continue;
      if (part === '..' || part.includes(':')) return null;
      parts.push(part);
    }
    return parts.length ? parts.join('/') : null;
  }

  // The files of a picked or dropped folder: the folder's own name, the
  // first part of each path, is the game's title and not part of a path.
  function withoutTopFolder(files) {
    const first = files.length ? files[0].path.split('/')[0] : '';
    const shared = files.every((f) => f.path.startsWith(first + '/'));
    if (!shared) return { title: '', files };
    return { title: first, files: files.map((f) => ({ path: f.path.slice(first.length + 1), file: f.file })) };
  }

  async function readAll(list) {
    const out = [];
    for (const entry of list) {
      const path = cleanPath(entry.path);
      if (path === null) continue;
      const bytes = entry.bytes || new Uint8Array(await entry.file.arrayBuffer());
      out.push({ path, bytes });
    }
    return out;
  }

  // An exported page: game.json and the files it lists under game/.
  async function fromGameJson(status) {
    let response;
    try {
      response = await fetch('game.json', { cache: 'no-cache' });
    } catch (e) {
      return null;
    }
    if (!response.ok) return null;
    const listing = await response.json();
    const files = [];
    let done = 0;
    for (const f of listing.files || []) {
      const path = cleanPath(f.path);
      if (path === null) continue;
      status('Loading the game… ' + ++done + ' / ' + listing.files.length);
      const url = 'game/' + path.split('/').map(encodeURIComponent).join('/');
      const r = await fetch(url);
      if (!r.ok) throw new Error('the file ' + path + ' could not be loaded (' + r.status + ')');
      files.push({ path, bytes: new Uint8Array(await r.arrayBuffer()) });
    }
    return { title: String(listing.title || ''), files };
  }

  // Every file below a dropped folder entry, with its path from the drop.
  async function walkEntry(entry, out) {
    if (entry.isFile) {
      const file = await new Promise((ok, fail) => entry.file(ok, fail));
      out.push({ path: entry.fullPath.replace(/^\/+/, ''), file });
      return;
    }
    const reader = entry.createReader();
    for (;;) {
      const batch = await new Promise((ok, fail) => reader.readEntries(ok, fail));
      if (!batch.length) break;
      for (const child of batch) await walkEntry(child, out);
    }
  }

  function isZip(file) {
    return /\.zip$/i.test(file.name);
  }

  async function zipGame(file) {
    return { title: file.name.replace(/\.zip$/i, ''), zip: new Uint8Array(await file.arrayBuffer()) };
  }

  function element(tag, props, children) {
    const e = document.createElement(tag);
    Object.assign(e, props || {});
    for (const c of children || []) e.append(c);
    return e;
  }

  // The "choose a game" screen; resolves with the game the player gives.
  function chooser() {
    return new Promise((resolve) => {
      const problem = element('p', { className: 'velq-chooser-problem', id: 'velq-chooser-problem' });
      const folderInput = element('input', { type: 'file', id: 'velq-choose-folder' });
      folderInput.webkitdirectory = true;
      folderInput.multiple = true;
      const zipInput = element('input', { type: 'file', accept: '.zip,application/zip', id: 'velq-choose-zip' });
      const screen = element('div', { id: 'velq-chooser', className: 'velq-chooser' }, [
        element('h1', { textContent: 'Choose a game' }),
        element('p', { textContent: "Pick the game's folder (the one with its script, 0.txt), or a .zip file of it. You can also drop the folder or the .zip on this page." }),
        element('label', { className: 'velq-button', textContent: 'Choose a folder…' }, [folderInput]),
        element('label', { className: 'velq-button', textContent: 'Open a .zip file…' }, [zipInput]),
        element('p', { className: 'velq-chooser-note', textContent: 'The files stay in this browser; nothing is sent anywhere. Saves are kept in the browser for the next visit.' }),
        problem,
      ]);
      const host = document.getElementById('velq-player') || document.body;
      host.append(screen);
      let busy = false;
      async function take(make) {
        if (busy) return;
        busy = true;
        problem.textContent = 'Reading the files…';
        try {
          const game = await make();
          if (!game) {
            problem.textContent = 'That held no files.';
            busy = false;
            return;
          }
          screen.remove();
          document.removeEventListener('dragover', onDragOver);
          document.removeEventListener('drop', onDrop);
          resolve(game);
        } catch (e) {
          problem.textContent = 'The files could not be read: ' + e.message;
          busy = false;
        }
      }
      folderInput.addEventListener('change', () =>
        take(async () => {
          const list = Array.from(folderInput.files).map((file) => ({ path: file.webkitRelativePath || file.name, file }));
          if (!list.length) return null;
          const game = withoutTopFolder(list);
          return { title: game.title, files: await readAll(game.files) };
        })
      );
      zipInput.addEventListener('change', () => take(async () => (zipInput.files[0] ? zipGame(zipInput.files[0]) : null)));
      function onDragOver(event) {
        event.preventDefault();
        screen.classList.add('velq-drop-here');
      }
      function onDrop(event) {
        event.preventDefault();
        screen.classList.remove('velq-drop-here');
        const entries = Array.from(event.dataTransfer.items || [])
          .map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null))
          .filter((e) => e);
        const files = Array.from(event.dataTransfer.files || []);
        take(async () => {
          if (entries.length === 1 && entries[0].isFile && isZip(files[0] || { name: entries[0].name }))
            return zipGame(files[0] || (await new Promise((ok, fail) => entries[0].file(ok, fail))));
          const list = [];
          for (const entry of entries) await walkEntry(entry, list);
          if (!list.length) return null;
          const game = entries.length === 1 && entries[0].isDirectory ? withoutTopFolder(list) : { title: '', files: list };
          return { title: game.title, files: await readAll(game.files) };
        });
      }
      document.addEventListener('dragover', onDragOver);
      document.addEventListener('drop', onDrop);
    });
  }

  function statusLine(text) {
    const line = document.getElementById('velq-status');
    if (line) line.textContent = text;
  }

  let pendingProblem = '';
  Module.velqGameSource = {
    // Resolves with {title, files: [{path, bytes}]} or {title, zip: bytes}.
    take: async function () {
      if (Module.velqGameFiles) {
        const given = Module.velqGameFiles;
        Module.velqGameFiles = null;
        return given;
      }
      if (!pendingProblem) {
        const exported = await fromGameJson(statusLine);
        statusLine('');
        if (exported) return exported;
      }
      const game = chooser();
      if (pendingProblem) {
        const line = document.getElementById('velq-chooser-problem');
        if (line) line.textContent = pendingProblem;
      }
      return game;
    },
    // The engine could not use what it was given: the chooser says why.
    refuse: function (text) {
      pendingProblem = text;
    },
    cleanPath,
  };
})();

// The "choose a game" screen, for a page without a game.json beside it
// (page/player.js reads that one): the player picks the game's folder,
// drops the folder (or a .zip) on the page, or opens a .zip file. A
// folder's files are written into the engine's file system at /game here;
// a .zip is unpacked there by the engine's own ZIP reader
// (web_game_source.cpp). The page's title becomes the game's name (the
// folder's or the .zip's), which keys the game's saves.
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
  // `why`: what was wrong with the last one given.
  function chooser(why) {
    return new Promise((resolve) => {
      const problem = element('p', { className: 'velq-chooser-problem', id: 'velq-chooser-problem', textContent: why });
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
      // In the place of the player's stage, which shows again once a game is in.
      const stage = document.getElementById('velq-stage');
      if (stage) {
        stage.style.display = 'none';
        stage.parentNode.insertBefore(screen, stage);
      } else {
        document.body.append(screen);
      }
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
          if (stage) stage.style.display = '';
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
          // A drop without entries (some browsers, a page's own drag): its plain files.
          if (!entries.length) {
            if (files.length === 1 && isZip(files[0])) return zipGame(files[0]);
            if (!files.length) return null;
            return { title: '', files: await readAll(files.map((file) => ({ path: file.name, file }))) };
          }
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

  function writeFiles(FS, files) {
    for (const file of files) {
      const parts = file.path.split('/');
      let at = '/game';
      for (const part of parts.slice(0, -1)) {
        at += '/' + part;
        try {
          FS.mkdir(at);
        } catch (e) {
          // there already
        }
      }
      FS.writeFile('/game/' + file.path, file.bytes);
    }
  }

  // Resolves true once /game holds the game the player gave.
  Module.velqChooseGame = async function () {
    const FS = Module.FS;
    let problem = '';
    for (;;) {
      const game = await chooser(problem);
      if (game.title) document.title = game.title;
      if (!game.zip) {
        writeFiles(FS, game.files);
        return true;
      }
      FS.writeFile('/incoming.zip', game.zip);
      const ok = Module._velq_web_unpack_game_zip();
      if (ok) return true;
      problem = Module.velqGameProblem || 'That .zip cannot be used.';
    }
  };
  Module.velqCleanPath = cleanPath;
})();

// The game's menu bar as an HTML bar above the canvas. The engine hands
// the whole bar as it should look (web_menu.cpp) and the bar is drawn
// again from it; a choice calls back into the engine, which posts the
// same kCommand message the desktop's menu does. Popups open on a click
// and close on the choice, a click elsewhere or Escape.
(function () {
  'use strict';
  const Module = (window.Module = window.Module || {});
  let bar = null;
  let command = null; // function(id)
  let openHead = null;

  function ensureBar() {
    if (bar) return bar;
    bar = document.getElementById('velq-menu-bar');
    if (!bar) {
      bar = document.createElement('nav');
      bar.id = 'velq-menu-bar';
      // Above the player's stage (the canvas' box), as the desktop's bar
      // sits above the picture.
      const stage = document.getElementById('velq-stage') || document.querySelector('canvas');
      if (stage) stage.parentNode.insertBefore(bar, stage);
      else document.body.prepend(bar);
    }
    bar.className = 'velq-menu-bar';
    bar.setAttribute('role', 'menubar');
    return bar;
  }

  function closePopup() {
    if (!openHead) return;
    openHead.classList.remove('velq-open');
    openHead.setAttribute('aria-expanded', 'false');
    openHead = null;
  }

  function choose(id) {
    closePopup();
    if (command) command(id);
  }

  function itemButton(item, radio) {
    const b = document.createElement('button');
    b.className = 'velq-menu-item' + (item.checked ? ' velq-checked' : '') + (radio ? ' velq-radio' : '');
    b.setAttribute('role', radio ? 'menuitemradio' : 'menuitemcheckbox');
    b.setAttribute('aria-checked', item.checked ? 'true' : 'false');
    b.dataset.command = item.id;
    b.textContent = item.label;
    b.addEventListener('click', (event) => {
      event.stopPropagation();
      choose(item.id);
    });
    return b;
  }

  // `menu`: {visible, entries: [{label, command} | {label, radio, items: [{id, label, checked}]}]}
  function show(menu) {
    const nav = ensureBar();
    closePopup();
    nav.replaceChildren();
    nav.hidden = !menu.visible;
    for (const entry of menu.entries) {
      const head = document.createElement('div');
      head.className = 'velq-menu-entry';
      const label = document.createElement('button');
      label.className = 'velq-menu-head';
      label.textContent = entry.label;
      head.append(label);
      if (!entry.items) {
        label.setAttribute('role', 'menuitem');
        label.dataset.command = entry.command;
        label.addEventListener('click', (event) => {
          event.stopPropagation();
          choose(entry.command);
        });
      } else {
        label.setAttribute('aria-haspopup', 'true');
        label.setAttribute('aria-expanded', 'false');
        const popup = document.createElement('div');
        popup.className = 'velq-menu-popup';
        popup.setAttribute('role', 'menu');
        for (const item of entry.items) popup.append(itemButton(item, entry.radio));
        head.append(popup);
        label.addEventListener('click', (event) => {
          event.stopPropagation();
          const wasOpen = openHead === head;
          closePopup();
          if (wasOpen) return;
          openHead = head;
          head.classList.add('velq-open');
          label.setAttribute('aria-expanded', 'true');
        });
        // Moving across the bar with a popup open opens the next, as menus do.
        label.addEventListener('mouseenter', () => {
          if (openHead && openHead !== head) label.click();
        });
      }
      nav.append(head);
    }
  }

  document.addEventListener('click', closePopup);
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') closePopup();
  });

  Module.velqMenu = {
    attach: function (onCommand) {
      command = onCommand;
    },
    show,
  };
})();

// The engine's modal boxes as HTML dialogs over the player: message boxes
// (OK, or はい/いいえ), the input dialog (a prompt, one field, 決定, no close
// box), and short notices that fade. The message's text is in the box's
// element #velq-message, which stays in the page after the box closes, so
// the last built-in error can still be read.
(function () {
  'use strict';
  const Module = (window.Module = window.Module || {});

  function element(tag, props, children) {
    const e = document.createElement(tag);
    Object.assign(e, props || {});
    for (const c of children || []) e.append(c);
    return e;
  }

  function host() {
    return document.body;
  }

  // One <dialog>, opened modal; `build` fills it and returns a function
  // that gives the answer once the dialog is closed.
  function modal(className, build) {
    return new Promise((resolve) => {
      const dialog = element('dialog', { className: 'velq-dialog ' + className });
      host().append(dialog);
      let beforeClose = null;
      const finish = (answer) => {
        if (beforeClose) beforeClose();
        dialog.close();
        dialog.remove();
        resolve(answer);
      };
      beforeClose = build(dialog, finish);
      // Keys typed into a box are the box's, not the game's.
      for (const kind of ['keydown', 'keyup', 'keypress']) dialog.addEventListener(kind, (event) => event.stopPropagation());
      dialog.showModal();
    });
  }

  // Only the last box's text stays readable after it closes.
  function messageElement(text) {
    const old = document.getElementById('velq-message');
    if (old) old.removeAttribute('id');
    return element('p', { id: 'velq-message', className: 'velq-dialog-text', textContent: text });
  }

  function box(caption, text, yesNo) {
    return modal(yesNo ? 'velq-yes-no' : 'velq-ok', (dialog, finish) => {
      const buttons = element('div', { className: 'velq-dialog-buttons' });
      const title = element('h2', { className: 'velq-dialog-caption', textContent: caption });
      const message = messageElement(text);
      dialog.append(title, message, buttons);
      if (yesNo) {
        const yes = element('button', { textContent: 'はい(Y)', accessKey: 'y', autofocus: true });
        const no = element('button', { textContent: 'いいえ(N)', accessKey: 'n' });
        yes.onclick = () => finish(true);
        no.onclick = () => finish(false);
        buttons.append(yes, no);
        // Y and N answer without a modifier, Escape is No, as on the desktop.
        dialog.addEventListener('keydown', (event) => {
          if (event.ctrlKey || event.altKey || event.metaKey) return;
          const key = event.key.toLowerCase();
          if (key === 'y') finish(true);
          else if (key === 'n' || key === 'escape') finish(false);
          else return;
          event.preventDefault();
        });
        dialog.addEventListener('cancel', (event) => {
          event.preventDefault();
          finish(false);
        });
      } else {
        const ok = element('button', { textContent: 'OK', autofocus: true });
        ok.onclick = () => finish(true);
        buttons.append(ok);
        dialog.addEventListener('cancel', (event) => {
          event.preventDefault();
          finish(true);
        });
      }
      // Keeps the text of the box after it closes, for whoever reads it.
      return () => {
        message.hidden = true;
        host().append(message);
      };
    });
  }

  // The input dialog: `layout` in CSS pixels ({width, height, editWidth,
  // editHeight} when the script sized it). Resolves with what was typed.
  function input(caption, prompt, value, layout) {
    return modal('velq-input', (dialog, finish) => {
      const form = element('form', { method: 'dialog' });
      const field = element('input', { type: 'text', value: value, autofocus: true, className: 'velq-input-field' });
      const confirm = element('button', { type: 'submit', textContent: '決定' });
      form.append(
        element('h2', { className: 'velq-dialog-caption', textContent: caption }),
        element('p', { className: 'velq-input-prompt', textContent: prompt }),
        element('div', { className: 'velq-input-row' }, [field, confirm])
      );
      if (layout) {
        form.style.width = layout.width + 'px';
        form.style.minHeight = layout.height + 'px';
        field.style.width = layout.editWidth + 'px';
        field.style.height = layout.editHeight + 'px';
      }
      form.addEventListener('submit', (event) => {
        event.preventDefault();
        finish(field.value);
      });
      // No close box: Escape does not close it either.
      dialog.addEventListener('cancel', (event) => event.preventDefault());
      dialog.append(form);
      setTimeout(() => field.focus(), 0);
    });
  }

  // A line that shows for a few seconds over the top of the player.
  function notice(text) {
    const line = element('div', { className: 'velq-notice', textContent: text });
    host().append(line);
    setTimeout(() => line.classList.add('velq-notice-gone'), 6000);
    setTimeout(() => line.remove(), 7000);
  }

  Module.velqDialogs = { box, input, notice };
})();

/* The page's side of the script bridge: window.external with callc,
 * asyncallc and getCom, and the performer of the program's calls into the
 * page. Written in ES5 so that older engines run it. Injected as the first
 * script of the page by the program's own server. */
(function () {
  'use strict';

  var base = '/' + location.pathname.split('/')[1] + '/bridge/';
  var DISP_E_PARAMNOTFOUND = -2147352572;
  var DISP_E_MEMBERNOTFOUND = -2147352573;
  var DISP_E_UNKNOWNNAME = -2147352570;
  var DISP_E_EXCEPTION = -2147352567;
  var DISP_E_TYPEMISMATCH = -2147352571;
  var E_NOINTERFACE = -2147467262;
  var BAD_PARAM_COUNT = 'Invalid number of parameters.';

  // Objects the program holds, by number; the program releases them.
  var objects = {};
  var nextRef = 1;

  function hold(value) {
    var ref = nextRef++;
    objects[ref] = value;
    return ref;
  }

  function toVariant(value) {
    switch (typeof value) {
      case 'string': return { vt: 8, v: value };
      case 'boolean': return { vt: 11, v: value };
      case 'number':
        if (value === (value | 0)) return { vt: 3, v: value };
        return { vt: 5, v: isFinite(value) ? value : null };
      case 'function': return { vt: 9, v: hold(value) };
      case 'object':
        if (value === null) return { vt: 1 };
        return { vt: 9, v: hold(value) };
      default: return { vt: 0 };
    }
  }

  function fromVariant(variant) {
    if (!variant) return undefined;
    switch (variant.vt) {
      case 1: return null;
      case 3: case 5: case 19: case 22: return variant.v === null ? NaN : variant.v;
      case 8: case 11: return variant.v;
      case 9: return objects[variant.v];
      default: return undefined;
    }
  }

  function argsToVariants(list, from, maxCount) {
    if (list.length - from > maxCount) throw new Error(BAD_PARAM_COUNT);
    var args = [];
    for (var i = from; i < list.length; i++) args.push(toVariant(list[i]));
    return args;
  }

  function post(path, body, sync) {
    var xhr = new XMLHttpRequest();
    xhr.open('POST', base + path, !sync);
    xhr.setRequestHeader('Content-Type', 'application/json');
    xhr.send(JSON.stringify(body));
    if (!sync) return null;
    var reply = null;
    try { reply = JSON.parse(xhr.responseText); } catch (e) { reply = null; }
    if (xhr.status !== 200 || !reply) {
      throw new Error((reply && reply.error) || ('bridge request failed: ' + xhr.status));
    }
    return reply;
  }

  // --- Calls of the program into the page.

  function answer(msg, hr, value) {
    return { id: msg.id, hr: hr, value: toVariant(value) };
  }

  function invoke(msg, body) {
    try {
      return answer(msg, 0, body());
    } catch (e) {
      return answer(msg, DISP_E_EXCEPTION, undefined);
    }
  }

  function argsFrom(msg) {
    var args = [];
    var list = msg.args || [];
    for (var i = 0; i < list.length; i++) args.push(fromVariant(list[i]));
    return args;
  }

  var performers = {
    1: function (msg) {  // call a named script function
      var fn = window[msg.name];
      if (typeof fn !== 'function') return answer(msg, DISP_E_UNKNOWNNAME);
      return invoke(msg, function () { return fn.apply(window, argsFrom(msg)); });
    },
    2: function (msg) {  // callback.call(callback, result)
      var callback = objects[msg.ref];
      if (callback === undefined || callback === null) return answer(msg, DISP_E_UNKNOWNNAME);
      if (typeof callback.call !== 'function') return answer(msg, DISP_E_MEMBERNOTFOUND);
      return invoke(msg, function () { return callback.call(callback, fromVariant(msg.value)); });
    },
    3: function (msg) {  // set a global variable
      window[msg.name] = fromVariant(msg.value);
      return answer(msg, 0);
    },
    4: function (msg) {  // read a global variable
      if (!(msg.name in window)) return answer(msg, DISP_E_UNKNOWNNAME);
      return answer(msg, 0, window[msg.name]);
    },
    5: function (msg) {  // run a script text in the page's global scope
      return invoke(msg, function () { (0, eval)(msg.code); });
    },
    6: function (msg) {  // construct a script object
      var ctor = window[msg.name];
      if (typeof ctor !== 'function') return answer(msg, DISP_E_TYPEMISMATCH);
      var made;
      try { made = new ctor(); } catch (e) { return answer(msg, DISP_E_EXCEPTION); }
      if (made === null || (typeof made !== 'object' && typeof made !== 'function')) {
        return answer(msg, E_NOINTERFACE);
      }
      return answer(msg, 0, made);
    },
    put: function (msg) {  // set a property of a held object
      var target = objects[msg.ref];
      if (target === undefined || target === null) return answer(msg, DISP_E_UNKNOWNNAME);
      return invoke(msg, function () { target[msg.name] = fromVariant(msg.value); });
    }
  };

  function perform(msg) {
    var performer = performers[msg.op];
    if (!performer) return answer(msg, -2147467259);  // E_FAIL
    return performer(msg);
  }

  // --- Message boxes drawn in the page (runs without a window of the program).

  var ICONS = { 1: '\u2139', 2: '\u26A0', 3: '?', 4: '\u26E8', 5: '\u2716' };

  function buttonsOf(msg) {
    return msg.buttons && msg.buttons.length ? msg.buttons : [{ id: 1, text: 'OK' }];
  }

  // Inside a synchronous callc the page cannot wait for a click; the
  // browser's own modal boxes answer there.
  function modalDialog(msg) {
    var buttons = buttonsOf(msg);
    var text = [msg.title, msg.instruction, msg.content].filter(Boolean).join('\n\n');
    if (buttons.length === 1) {
      window.alert(text);
      return buttons[0].id;
    }
    return window.confirm(text) ? buttons[0].id : buttons[buttons.length - 1].id;
  }

  function element(tag, className, text) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (text) node.appendChild(document.createTextNode(text));
    return node;
  }

  function drawnDialog(msg, done) {
    var layer = element('div', 'vantrel-dialog-layer');
    layer.setAttribute('data-vantrel-dialog', String(msg.id));
    layer.style.cssText = 'position:fixed;left:0;top:0;right:0;bottom:0;z-index:2147483647;' +
      'background:rgba(0,0,0,0.3);display:flex;align-items:center;justify-content:center;';
    var box = element('div', 'vantrel-dialog');
    box.setAttribute('role', 'alertdialog');
    box.style.cssText = 'background:#fff;border:1px solid #888;min-width:280px;max-width:480px;' +
      'padding:12px 16px;font:13px sans-serif;color:#000;';
    box.appendChild(element('div', 'vantrel-dialog-title', msg.title));
    var icon = ICONS[msg.kind];
    if (icon) box.appendChild(element('span', 'vantrel-dialog-icon', icon));
    if (msg.instruction) box.appendChild(element('div', 'vantrel-dialog-instruction', msg.instruction));
    box.appendChild(element('div', 'vantrel-dialog-content', msg.content));
    var row = element('div', 'vantrel-dialog-buttons');
    var buttons = buttonsOf(msg);
    for (var i = 0; i < buttons.length; i++) {
      (function (button) {
        var node = element('button', 'vantrel-dialog-button', button.text);
        node.setAttribute('data-button-id', String(button.id));
        node.onclick = function () {
          layer.parentNode.removeChild(layer);
          done(button.id);
        };
        row.appendChild(node);
      })(buttons[i]);
    }
    box.appendChild(row);
    layer.appendChild(box);
    (document.body || document.documentElement).appendChild(layer);
  }

  // --- The channel: calls while the page is free come over the event stream,
  // or straight from the program's own window.

  // Handles one message of the program; the answer of a call, null when the
  // message needs none now (a drawn dialog answers once clicked).
  function receive(msg) {
    if (msg.op === 'release') {
      delete objects[msg.ref];
      return null;
    }
    if (msg.op === 'dialog') {
      drawnDialog(msg, function (id) {
        post('answer', { id: msg.id, hr: 0, value: { vt: 3, v: id } }, false);
      });
      return null;
    }
    return perform(msg);
  }

  function onStreamMessage(event) {
    var msg;
    try { msg = JSON.parse(event.data); } catch (e) { return; }
    var result = receive(msg);
    if (result) post('answer', result, false);
  }

  // The window runs this with a message's text and takes the answer's text
  // as the script's value, empty when there is none to give now.
  Object.defineProperty(window, '__vantrelReceive', {
    value: function (text) {
      var result = receive(JSON.parse(text));
      return result ? JSON.stringify(result) : '';
    }
  });

  // A synchronous request whose answer may first be calls of the program
  // that has to reach the page before the request can finish.
  function request(path, body) {
    var reply = post(path, body, true);
    while (reply.kind === 'call') {
      var result = reply.op === 'dialog'
        ? { id: reply.id, hr: 0, value: { vt: 3, v: modalDialog(reply) } }
        : perform(reply);
      result.session = reply.session;
      reply = post('answer', result, true);
    }
    return reply;
  }

  var external = {
    callc: function () {
      var reply = request('callc', { args: argsToVariants(arguments, 0, 5) });
      return fromVariant(reply.value);
    },
    asyncallc: function () {
      post('asyncallc', { args: argsToVariants(arguments, 0, 6) }, true);
    },
    getCom: function () {
      if (arguments.length > 1) throw new Error(BAD_PARAM_COUNT);
      return null;
    }
  };

  try { window.external = external; } catch (e) { /* replaced below */ }
  if (window.external !== external) {
    Object.defineProperty(window, 'external', { value: external, configurable: true });
  }

  // --- Window buttons, drags and the browser behaviour of an application window.

  var CLICK_IDS = { ui_close: 1, ui_quit: 1, ui_maximize: 1, ui_restore: 1, ui_minimize: 1, ui_menu: 1 };

  function notify(id, kind) {
    post('element', { id: id, event: kind }, false);
  }

  function closestWithId(node, ids) {
    for (; node && node.nodeType === 1; node = node.parentNode) {
      if (node.id && ids[node.id]) return node;
    }
    return null;
  }

  document.addEventListener('click', function (e) {
    var target = closestWithId(e.target, CLICK_IDS);
    if (target) notify(target.id, 'click');
  }, false);

  document.addEventListener('mousedown', function (e) {
    if (e.button !== 0 || !closestWithId(e.target, { ui_title: 1 })) return;
    // An element with an id of its own inside the title area keeps its press.
    if (e.target.id && e.target.id !== 'ui_title') return;
    notify('ui_title', 'mousedown');
  }, false);

  document.addEventListener('dragstart', function (e) {
    for (var node = e.target; node && node.nodeType === 1; node = node.parentNode) {
      if (node.tagName && node.tagName.toLowerCase() === 'a') {
        e.preventDefault();
        return;
      }
    }
  }, true);

  // Files dropped on the window are not opened.
  document.addEventListener('dragover', function (e) { e.preventDefault(); }, false);
  document.addEventListener('drop', function (e) { e.preventDefault(); }, false);

  function selectionUnder(target) {
    if (target && typeof target.selectionStart === 'number') {
      try { return target.selectionStart !== target.selectionEnd; } catch (e) { return false; }
    }
    var selection = window.getSelection && window.getSelection();
    return !!selection && !selection.isCollapsed;
  }

  // The context menu only over selected text.
  document.addEventListener('contextmenu', function (e) {
    if (!selectionUnder(e.target)) e.preventDefault();
  }, true);

  // Browser keys: history, reload, help, escape, and the Ctrl shortcuts.
  var CTRL_KEYS = { 68: 1, 76: 1, 78: 1, 79: 1, 80: 1, 83: 1 };  // D L N O P S
  window.addEventListener('keydown', function (e) {
    var key = e.keyCode;
    var swallow = key === 27 || key === 112 || key === 116 ||
      (e.altKey && (key === 37 || key === 39)) || (e.ctrlKey && CTRL_KEYS[key]);
    if (swallow) {
      e.preventDefault();
      e.stopPropagation();
    }
  }, true);

  // --- Document life: ready once the page's scripts ran, complete once loaded.

  function connect() {
    if (typeof EventSource === 'undefined') return;
    var source = new EventSource(base + 'events');
    source.onmessage = onStreamMessage;
  }

  document.addEventListener('DOMContentLoaded', function () {
    connect();
    post('ready', { url: location.href }, true);
  }, false);

  window.addEventListener('load', function () {
    var body = document.body;
    post('complete', {
      url: location.href,
      width: body ? body.scrollWidth : 0,
      height: body ? body.scrollHeight : 0
    }, false);
  }, false);
})();

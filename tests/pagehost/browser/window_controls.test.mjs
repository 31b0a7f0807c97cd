// The program's own window under a private Xvfb with a small window manager:
// the engine's context menu only over selected text, the program's pop-up
// menu on ui_menu with its commands reaching the message handler, and the
// window buttons acting on the window and notifying the command handler.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { startTestHost } from './harness.mjs';
import { XDisplay, until } from './xdisplay.mjs';

const TITLE = 'pagehost-controls-test';
const PAGE = { width: 600, height: 400 };
// Points of the test page, relative to the window.
const AT = {
  firstWord: [40, 203],    // "alpha" of #words
  secondWord: [95, 203],   // "beta" of #words
  emptyArea: [300, 70],    // the title area below its bar, no text
  blank: [400, 200],       // #blank: an element of its own, clicking it clears a selection
  field: [60, 112],
  ui_menu: [60, 315],
  ui_minimize: [160, 315],
  ui_maximize: [260, 315],
  ui_restore: [360, 315],
  ui_close: [460, 315],
};
let display;
let host;
let windowId;

const x = (...args) => display.run('xdotool', ...args);

// Moves the pointer over a point of the page (at the window's current place).
function pointAt([px, py]) {
  const g = display.geometry(windowId);
  x('mousemove', String(g.x + px), String(g.y + py));
}

function clickAt(point, button = '1') {
  pointAt(point);
  x('click', button);
}

async function waitForPopupCount(count, what) {
  return until(() => display.popups().length === count, what);
}

// Output lines of the host from now on; `next(match)` waits for one of them.
function linesFromNow() {
  const from = host.lines.length;
  return {
    next: (match, ms) => host.waitForLine(match, ms, from),
    all: () => host.lines.slice(from),
  };
}

before(async () => {
  display = await XDisplay.start({ windowManager: true });
  host = startTestHost({ DISPLAY: display.name, VANTREL_BROWSER: '' }, TITLE);
  await host.waitForLine((l) => l === 'LOG loaded', 60000);
  windowId = await display.findWindow(TITLE);
  // Focus and a known selection state: nothing selected.
  clickAt(AT.blank);
});

after(async () => {
  await host.stop();
  await display.stop();
});

async function clearSelection() {
  clickAt(AT.blank);
  await sleep(200);
}

async function selectSecondWord() {
  await clearSelection();
  pointAt(AT.secondWord);
  x('click', '--repeat', '2', '--delay', '80', '1');
  await sleep(300);
}

async function selectFieldText() {
  clickAt(AT.field);
  x('type', '--delay', '30', 'xyz');
  await host.waitForLine((l) => l.startsWith('LOG field:') && l.endsWith('xyz'));
  x('key', 'ctrl+a');
  await sleep(200);
}

const contextMenuCases = [
  { name: 'plain text with nothing selected', prepare: clearSelection, at: AT.firstWord, target: 'words', menu: false },
  { name: 'the empty page', prepare: clearSelection, at: AT.emptyArea, target: 'ui_title', menu: false },
  { name: 'unselected text while another word is selected', prepare: selectSecondWord, at: AT.emptyArea, target: 'ui_title', menu: false },
  { name: 'a double-clicked word', prepare: selectSecondWord, at: AT.secondWord, target: 'words', menu: true },
  { name: 'a selection in the input field', prepare: selectFieldText, at: AT.field, target: 'field', menu: true },
];

for (const c of contextMenuCases) {
  test(`a right click over ${c.name} ${c.menu ? 'shows the engine\'s menu' : 'shows no menu'}`, async () => {
    await c.prepare();
    const before = display.popups().length;
    const lines = linesFromNow();
    clickAt(c.at, '3');
    await lines.next((l) => l === `LOG context:${c.target}`);
    if (c.menu) {
      await until(() => display.popups().length > before, 'the context menu');
      x('key', 'Escape');
      await waitForPopupCount(before, 'the context menu to close');
    } else {
      // The page has had the click; a menu would be up by now.
      await sleep(1000);
      assert.equal(display.popups().length, before, 'a menu appeared');
    }
  });
}

const menuCases = [
  { name: 'the first entry', keys: ['Down', 'Return'], command: 101 },
  { name: 'the entry after the separator', keys: ['Down', 'Down', 'Return'], command: 102 },
  { name: 'no entry (Escape)', keys: ['Escape'], command: null },
];

for (const c of menuCases) {
  test(`ui_menu shows the host's menu; choosing ${c.name} ${c.command ? 'reaches the message handler' : 'sends nothing'}`, async () => {
    const before = display.popups().length;
    const lines = linesFromNow();
    clickAt(AT.ui_menu);
    await lines.next((l) => l === 'LOG notify ui_menu');
    await until(() => display.popups().length > before, 'the pop-up menu');
    for (const key of c.keys) x('key', key);
    await waitForPopupCount(before, 'the pop-up menu to close');
    if (c.command) {
      await lines.next((l) => l === `LOG message 0x00000111 0 ${c.command}`);
    }
    const messages = lines.all().filter((l) => l.startsWith('LOG message '));
    assert.deepEqual(messages, c.command ? [`LOG message 0x00000111 0 ${c.command}`] : []);
  });
}

function netWmState() {
  return display.tryRun('xprop', '-id', windowId, '_NET_WM_STATE');
}

function isMapped() {
  return /Map State: IsViewable/.test(display.tryRun('xwininfo', '-id', windowId));
}

function hasSize(width, height) {
  const g = display.geometry(windowId);
  return g.width === width && g.height === height;
}

const isMaximized = () => /_NET_WM_STATE_MAXIMIZED_VERT/.test(netWmState()) && /_NET_WM_STATE_MAXIMIZED_HORZ/.test(netWmState());
// Shown, neither maximised nor hidden, of the page's size and fixed there.
const isNormal = () => isMapped() && !/MAXIMIZED|HIDDEN/.test(netWmState()) && hasSize(PAGE.width, PAGE.height) &&
  /maximum size: 600 by 400/.test(display.tryRun('xprop', '-id', windowId, 'WM_NORMAL_HINTS'));

// Each button in turn, from the state the one before left.
const buttonCases = [
  { id: 'ui_close', what: 'does nothing to the window', reached: isNormal },
  { id: 'ui_maximize', what: 'maximises the window', reached: () => isMaximized() && hasSize(display.screen.width, display.screen.height) },
  { id: 'ui_restore', what: 'restores the window to the page\'s size', reached: isNormal },
  { id: 'ui_minimize', what: 'minimises the window', reached: () => /_NET_WM_STATE_HIDDEN/.test(netWmState()) && !isMapped() },
];

for (const c of buttonCases) {
  test(`${c.id} ${c.what} and notifies the command handler`, async () => {
    const lines = linesFromNow();
    clickAt(AT[c.id]);
    await lines.next((l) => l === `LOG notify ${c.id}`);
    await until(c.reached, `${c.id}'s effect`);
    assert.equal(lines.all().filter((l) => l.startsWith('LOG notify ')).length, 1);
  });
}

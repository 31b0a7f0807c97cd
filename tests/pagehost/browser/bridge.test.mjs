// The script bridge through a real page: callc, asyncallc and the job thread,
// the values that cross, message boxes drawn in the page, and the run's end.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withHeadlessHost } from './harness.mjs';

let host;
let page;
withHeadlessHost((h, p) => { host = h; page = p; });

// Runs asyncallc calls in the page and resolves once `count` callbacks ran.
function asyncRun(count, script) {
  return page.evaluate(([count, script]) => new Promise((resolve) => {
    window.done = [];
    window.finish = function (tag) {
      return function (result) {
        window.calls.push('cb:' + tag + ':' + String(result) + ':' + typeof result + ':' + (this === finish.last));
        window.done.push(tag);
        if (window.done.length === count) resolve(window.calls.slice());
      };
    };
    window.calls = [];
    (0, eval)(script);
  }), [count, script]);
}

test('a command named by its id answers as by its name', async () => {
  const same = await page.evaluate(() =>
    external.callc('get_version', 'ieversion') === external.callc(5, 'ieversion'));
  assert.equal(same, true);
  const pageNumber = await page.evaluate(() => [external.callc('get_pageNumber'), external.callc(16)]);
  assert.deepEqual(pageNumber, [0, 0]);
});

test('values keep their types in both directions', async () => {
  const seen = await page.evaluate(() => ({
    none: external.callc(),
    bool: external.callc('test_bool', 1),
    falseBool: external.callc('test_bool', 0),
    empty: external.callc('test_empty'),
    text: external.callc('test_echo', '岚川 "银行"'),
    number: external.callc('test_echo', -42),
    fraction: external.callc('test_echo', 2.5),
    types: external.callc('test_types', 'x', 1, 1.5, true),
    missing: external.callc('test_types', undefined, null),
  }));
  assert.equal(seen.none, undefined);
  assert.equal(seen.bool, true);
  assert.equal(seen.falseBool, false);
  assert.equal(seen.empty, undefined);
  assert.equal(seen.text, '岚川 "银行"');
  assert.equal(seen.number, -42);
  assert.equal(seen.fraction, 2.5);
  assert.equal(seen.types, '8,3,5,11,');   // VT_BSTR, VT_I4, VT_R8, VT_BOOL
  assert.equal(seen.missing, '0,1,10,10,'); // undefined, null, then left out
});

test('more parameters than listed are refused and run nothing', async () => {
  const errors = await page.evaluate(() => {
    const caught = [];
    try { external.callc('test_log', 'six', 1, 2, 3, 4); } catch (e) { caught.push(e.message); }
    try { external.asyncallc(null, 'test_log', 'seven', 1, 2, 3, 4); } catch (e) { caught.push(e.message); }
    try { external.getCom('a', 'b'); } catch (e) { caught.push(e.message); }
    return caught;
  });
  assert.equal(errors.length, 3);
  assert.ok(errors.every((m) => /number of parameters/.test(m)));
  assert.equal(await page.evaluate(() => external.getCom('Scripting.FileSystemObject')), null);
  assert.ok(!host.logs().some((l) => l === 'six' || l === 'seven'));
});

test('jobs run in order, their page calls arrive while they run, callbacks come before the next job', async () => {
  const calls = await asyncRun(2, `
    external.asyncallc(finish('a'), 'test_calls', 3, 'a');
    external.asyncallc(finish('b'), 'test_calls', 2, 'b');`);
  assert.deepEqual(calls, ['a0', 'a1', 'a2', 'cb:a:3:number:false', 'b0', 'b1', 'cb:b:2:number:false']);
});

test('a callback gets a boolean as a boolean and an empty result as undefined', async () => {
  const calls = await asyncRun(2, `
    external.asyncallc(finish('bool'), 'test_bool', 1);
    external.asyncallc(finish('empty'), 'test_empty');`);
  assert.deepEqual(calls, ['cb:bool:true:boolean:false', 'cb:empty:undefined:undefined:false']);
});

test('the callback is called as callback.call(callback, result)', async () => {
  const self = await page.evaluate(() => new Promise((resolve) => {
    const callback = function (result) { resolve(this === callback && result === 'x'); };
    external.asyncallc(callback, 'test_echo', 'x');
  }));
  assert.equal(self, true);
});

test('asyncallc without a function runs the command and drops the result', async () => {
  await page.evaluate(() => external.asyncallc('not a function', 'test_log', 'ran without callback'));
  await host.waitForLine((l) => l === 'LOG ran without callback');
});

test('a message box from callc appears and the page waits for it', async () => {
  const shown = new Promise((resolve) => page.once('dialog', async (dialog) => {
    resolve(dialog.message());
    await dialog.accept();
  }));
  const result = await page.evaluate(() => external.callc('messagebox', '请插入网银Key', 1));
  assert.equal(result, undefined);
  assert.match(await shown, /请插入网银Key/);
});

test('a message box from the job thread is drawn in the page and its button comes back', async () => {
  const answer = page.evaluate(() => new Promise((resolve) => {
    external.asyncallc(function (id) { resolve(id); }, 'test_ask', '是否立即应用', true);
  }));
  const box = page.locator('[data-vantrel-dialog]');
  await box.waitFor();
  assert.match(await box.textContent(), /发现更新.*是否立即应用/s);
  await page.click('[data-button-id="7"]');
  assert.equal(await answer, 7);
  assert.equal(await box.count(), 0);
});

test('the page cannot be dragged out by its links and drops open nothing', async () => {
  const prevented = await page.evaluate(() => {
    const link = document.getElementById('blank_link');
    const drag = new DragEvent('dragstart', { bubbles: true, cancelable: true });
    link.dispatchEvent(drag);
    const drop = new DragEvent('drop', { bubbles: true, cancelable: true });
    document.body.dispatchEvent(drop);
    return [drag.defaultPrevented, drop.defaultPrevented];
  });
  assert.deepEqual(prevented, [true, true]);
});

test('the page\'s quit button ends the run', async () => {
  await page.click('#ui_quit');
  assert.equal(await host.exitWithin(10000), 0);
  assert.ok(host.lines.includes('ENDED'));
});

test('the run ends when the browser goes away while a job waits for the page', async () => {
  await page.evaluate(() => {
    window.record = function () { window.location.href = 'about:blank'; };
    external.asyncallc(null, 'test_calls', 1000, 'x');
  });
  await page.close();
  assert.equal(await host.exitWithin(15000), 0);
});

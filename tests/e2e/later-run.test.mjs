// Later runs of the whole assistant against the sample bank: a due check
// that starts by itself (and refuses "一键修复" while it runs), the tab named
// by the start argument, the key record read through the substitute token
// module, and the 32-bit rule for the last item.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { newSysroot, removeSysroot, startAssistant, launchBrowser, openAssistant, storeSettings,
  waitText, text, screenshot, buildDir, repo } from './support/assistant.mjs';

const FAIL = '电脑未达到我行网银使用标准，请点击一键修复';
let cleanups = [];
afterEach(async () => {
  for (const cleanup of cleanups.reverse()) await cleanup();
  cleanups = [];
});

const DAY = 86400000;
function dateText(msAgo) {
  const d = new Date(Date.now() - msAgo);
  return `${d.getFullYear()}年${d.getMonth() + 1}月${d.getDate()}日 ${d.getHours()}:${String(d.getMinutes()).padStart(2, '0')}:00`;
}

// A machine that has run the assistant before: settings of a later run.
async function laterRun(settings, { args = [], system32 = false, before } = {}) {
  const root = newSysroot();
  storeSettings(root, { AutoUpdate: 1, UpdateRound: 7, AutoScan: 0, ScanRound: 7, CloseToTray: 1,
    AutoStart: 0, UserType: 'QL1', LastTime: dateText(DAY), LastCheckUpdate: dateText(DAY), ...settings });
  if (before) before(root);
  const assistant = await startAssistant(root, args);
  const browser = await launchBrowser();
  cleanups.push(() => removeSysroot(root), () => assistant.stop(), () => browser.close());
  const page = await openAssistant(browser, assistant, { system32 });
  return { root, page };
}

const rowIds = (page, body) => page.$$eval(`#${body} > tr`, (rows) => rows.map((r) => r.id));

test('a due check starts by itself; "一键修复" does nothing while it runs; the verdict fails', async () => {
  const { root, page } = await laterRun({ LastTime: dateText(8 * DAY) });
  await waitText(page, '#check_text', '正在检测', 60000);
  assert.ok(await page.locator('#checkResult').isVisible());
  await page.click('.btn_repair');
  assert.equal(await text(page, '#check_text'), '正在检测');
  await waitText(page, '#check_text', '检测完毕', 120000);
  await page.waitForFunction(() => document.getElementById('final_result').textContent !== '', null, { timeout: 30000 });
  assert.equal(await text(page, '#final_result'), FAIL);
  assert.ok((await rowIds(page, 'warm_result')).includes('item_host'));
  await screenshot(page, 'later-run-due-check');
  // Nothing was repaired: the refused repair changed nothing on the machine.
  assert.match(fs.readFileSync(path.join(root, 'etc/hosts'), 'utf8'), /ebank\.lanchuan-bank\.example/);
  assert.deepEqual(page.errors, []);
});

const START_TABS = [['1', 'navCheck'], ['2', 'navCertificate'], ['3', 'navLink'], ['4', 'navManage'], ['5', 'navHelp']];
for (const [arg, tab] of START_TABS) {
  test(`start argument ${arg} opens the tab ${tab}`, async () => {
    const { page } = await laterRun({}, { args: [arg] });
    await page.waitForFunction((id) => document.getElementById(id).className.includes('on')
      && document.getElementById('check_text').textContent.trim() === '配置完成', tab, { timeout: 60000 });
    assert.ok(await page.locator(`#${tab}Page`).isVisible());
  });
}

test('the key record of a plugged-in first-generation key, read through its driver', async () => {
  // The key's driver is installed as the sample bank's installer does it.
  const setup = path.join(repo, 'examples/sample-bank/site/download/lanchuan-setup.sh');
  const install = (root) => execFileSync('sh', [setup, 'ql1'], { env: { ...process.env, VANTREL_SYSROOT: root,
    PATH: `${path.join(buildDir, 'bin')}:${process.env.PATH}`,
    VANTREL_SAMPLE_TOKEN_MODULES: path.join(buildDir, 'tests/ukeyprobe/modules/standard') } });
  const { page } = await laterRun({}, { args: ['2'], before: install });
  await waitText(page, '#check_text', '配置完成', 60000);
  await page.click('.btn_recheck1');
  await waitText(page, '#keyname', '青翎一代', 60000);
  assert.equal(await text(page, '#keystatus'), '已连接');
  assert.equal(await text(page, '#keysn'), 'QL1000123456');
  await screenshot(page, 'key-record');
});

test('on a 32-bit system the last item is checked but neither listed nor counted', async () => {
  const { page } = await laterRun({ LastTime: dateText(8 * DAY) }, { system32: true });
  await waitText(page, '#check_text', '检测完毕', 120000);
  assert.ok(!(await page.locator('#win64').isVisible()));
  const listed = [...await rowIds(page, 'ture_result'), ...await rowIds(page, 'warm_result')];
  assert.ok(listed.includes('4') && !listed.includes('5'), listed.join(','));
});

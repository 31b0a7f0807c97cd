// The whole assistant on a new machine against the sample bank: the guide,
// the settings it stores, the full check, the repair pass that follows it,
// then uninstalling and installing one item with the download's progress.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { newSysroot, removeSysroot, startAssistant, launchBrowser, openAssistant, setting,
  waitText, text, screenshot, buildDir } from './support/assistant.mjs';

const INSTALLED = '已安装最新版本';
let root, assistant, browser, page;

before(async () => {
  root = newSysroot();
  assistant = await startAssistant(root);
  browser = await launchBrowser();
  page = await openAssistant(browser, assistant);
});

after(async () => {
  await browser?.close();
  await assistant?.stop();
  removeSysroot(root);
});

const itemStatuses = () => page.$$eval('[id^=item][id$="2"].mStatus', (cells) => cells.map((c) => c.textContent.trim()));

test('first run: the guide opens and the defaults are stored', async () => {
  await page.locator('#guide').waitFor({ state: 'visible', timeout: 60000 });
  await screenshot(page, 'first-run-guide');
  assert.equal(setting(root, 'AutoStart'), '0x1');
  assert.equal(setting(root, 'ScanRound'), '0x7');
  assert.equal(setting(root, 'LastTime'), null);
});

test('first run: saving the guide runs the full check, then repairs and installs everything', async () => {
  await page.click('#guide .tip_btn');
  await page.click('#guide1 .tip_btn >> text=下一步');
  await page.selectOption('#set5', '1');  // quit on close: no tray companion left behind
  await page.click('#guide2 .tip_btn >> text=下一步');
  // A customer without a key: the verdict then depends on the machine alone
  // (the key's own flow is in later-run.test.mjs).
  await page.click('#public');
  await page.click('#guide3 .tip_btn >> text=保存');
  assert.equal(setting(root, 'UserType'), 'public');
  assert.equal(setting(root, 'CloseToTray'), '0x1');

  // The end of the pass shows its time; the repairs follow at once.
  await page.waitForFunction(() => document.getElementById('last_time').textContent.includes('年'),
    null, { timeout: 120000 });
  assert.match(setting(root, 'LastTime'), /^\d{4}年\d{1,2}月\d{1,2}日 \d{1,2}:\d{2}:\d{2}$/);
  // The repair pass starts by itself and installs every item.
  await page.waitForFunction(() => [0, 1, 2, 3, 4, 5].every(
    (i) => document.getElementById(`item${i}2`).textContent.trim() === '已安装最新版本'), null, { timeout: 180000 });
  assert.deepEqual(await itemStatuses(), Array(6).fill(INSTALLED));
  await screenshot(page, 'first-run-repaired');

  // The machine was repaired: the redirection is gone from the hosts file,
  // the registry values and the drivers' files are there.
  await page.waitForFunction(() => document.getElementById('item_host')?.parentElement.id === 'ture_result',
    null, { timeout: 60000 });
  assert.doesNotMatch(fs.readFileSync(path.join(root, 'etc/hosts'), 'utf8'), /ebank\.lanchuan-bank\.example/);
  assert.ok(fs.existsSync(path.join(root, 'usr/lib/vantrel-token/KRVXNCSP11.dll')));
  assert.deepEqual(page.errors, []);
});

test('after the repairs a new check passes, and every tab can be seen', async () => {
  await page.click('#navCheck');
  await page.click('.btn_recheck');
  await waitText(page, '#check_text', '检测完毕', 120000);
  await page.waitForFunction(() => document.getElementById('final_result').textContent !== '', null, { timeout: 30000 });
  assert.equal(await text(page, '#final_result'), '您的电脑已达到我行使用标准，可放心登录网银');
  assert.equal(await page.locator('#warm_result > tr').count(), 0);
  for (const tab of ['navCheck', 'navCertificate', 'navLink', 'navManage', 'navHelp']) {
    await page.click(`#${tab}`);
    await screenshot(page, `tab-${tab}`);
  }
});

test('install list: an item is uninstalled, then installed with its download shown on the bar', async () => {
  await page.click('#navManage');
  await page.click('#itemload0');
  await waitText(page, '#check_text', '卸载完成', 60000);
  assert.equal(await text(page, '#item02'), '未安装');

  // Without the verified copy in the download folder the installer is fetched again.
  fs.rmSync(path.join(buildDir, 'bin/Download/lanchuan-setup.sh'), { force: true });
  await page.evaluate(() => {
    // The earlier installs left the bar full; a quick download may report
    // nothing but its end, which would not change a full bar.
    document.getElementById('progressbar2').style.width = '0px';
    window.__bars = [];
    new MutationObserver(() => window.__bars.push(document.getElementById('progressbar2').style.width))
      .observe(document.getElementById('progressbar2'), { attributes: true });
  });
  await page.click('#itemload0');
  await waitText(page, '#check_text', '安装成功', 60000);
  assert.equal(await text(page, '#item02'), INSTALLED);
  const bars = await page.evaluate(() => window.__bars);
  assert.equal(bars.at(-1), '270px');
  await screenshot(page, 'install-list-after-install');
});

// The page script's flows against the fake program: start-up on a first and
// a later run, the full check pass, the rows and the verdict, repairs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageSuite, screenshot, waitText, calls,
  goodAnswers, LATER_RUN, SIX_ITEMS } from './support/harness.mjs';

const suite = pageSuite();

const PASS = '您的电脑已达到我行使用标准，可放心登录网银';
const FAIL = '电脑未达到我行网银使用标准，请点击一键修复';
const LOCAL_DATE = /^\d{4}年\d{1,2}月\d{1,2}日 \d{1,2}:\d{2}:\d{2}$/;

async function runPass(cfg) {
  const page = await suite.open({ settings: { ...LATER_RUN }, ...cfg });
  await waitText(page, '#check_text', '配置完成');
  await page.click('.btnCheck');
  await waitText(page, '#check_text', '检测完毕');
  await page.waitForFunction(() => document.getElementById('final_result').textContent !== '');
  return page;
}

const rowIds = (page, body) => page.$$eval(`#${body} > tr`, (rows) => rows.map((r) => r.id));

const VERDICTS = [
  { name: 'everything in order', answers: {}, verdict: PASS },
  { name: 'the caches cleared', answers: { 'do_check:sslcache': true, 'do_check:iecache': true }, verdict: PASS },
  { name: 'the hosts file bad', answers: { 'do_check:host': false }, verdict: FAIL, warm: ['item_host', 'host'] },
  { name: 'an item out of date', answers: { 'do_check:1': 1 }, verdict: FAIL, warm: ['1'] },
  { name: 'no network', answers: { 'do_check:connection': false }, verdict: FAIL },
  { name: 'the key not readable', answers: { key_connect: false }, verdict: FAIL },
  { name: 'a public user needs no key', answers: { key_connect: false }, settings: { UserType: 'public' }, verdict: PASS },
  { name: '32-bit system ignores the 64-bit item', answers: { 'do_check:5': 2 }, is32: true, verdict: PASS },
  { name: 'a stored user type no item carries', answers: {}, settings: { UserType: 'QL9' }, verdict: FAIL },
];

for (const c of VERDICTS) {
  test(`verdict: ${c.name}`, async () => {
    const page = await runPass({ answers: { ...goodAnswers(), ...c.answers }, is32: c.is32 === true,
      settings: { ...LATER_RUN, ...(c.settings || {}) } });
    assert.equal(await page.locator('#final_result').innerText(), c.verdict);
    assert.equal(await page.locator('#check_result').innerText(),
      c.verdict === PASS ? PASS : '电脑未达到我行网银使用标准，请进行全面检测并修复');
    if (c.warm) assert.deepEqual(await rowIds(page, 'warm_result'), c.warm);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

test('a pass issues one command at a time, 300 ms apart, and fills the bar in fifteen steps', async () => {
  const page = await suite.open({ settings: { ...LATER_RUN } });
  await waitText(page, '#check_text', '配置完成');
  await page.evaluate(() => {
    window.__widths = [];
    new MutationObserver(() => window.__widths.push(document.getElementById('progressbar').style.width))
      .observe(document.getElementById('progressbar'), { attributes: true });
  });
  await page.click('.btnCheck');
  assert.ok(await page.locator('#checkResult').isVisible());
  await waitText(page, '#check_text', '检测完毕');
  const pass = (await calls(page, 'do_check')).filter((x) => x.args[0] !== 'connection');
  assert.deepEqual(pass.map((x) => x.args[0]), ['host', 'cfca', 'level', 'iehomepage', 'compatibility',
    'registry', 'trust', 'sslcache', 'iecache', 0, 1, 2, 3, 4, 5]);
  for (let i = 1; i < pass.length; i++) assert.ok(pass[i].at - pass[i - 1].at >= 295, `gap before step ${i}`);
  const widths = (await page.evaluate(() => window.__widths)).map(parseFloat);
  assert.equal(widths.length, 15);
  widths.forEach((w, i) => assert.ok(Math.abs(w - 18 * (i + 1)) < 0.01, `step ${i + 1}: ${w}`));
  const saved = (await calls(page, 'save_settings')).filter((x) => x.args[0] === 'LastTime');
  assert.equal(saved.length, 1);
  assert.match(saved[0].args[1], LOCAL_DATE);
  assert.equal(await page.locator('#last_time').innerText(), saved[0].args[1]);
  await page.close();
});

test('rows: bad checks go to the repair list with their button, caches stay in the normal list with a warning', async () => {
  const page = await runPass({
    answers: { ...goodAnswers(), 'do_check:trust': false, 'do_check:sslcache': false, 'do_check:2': 2 },
    details: { trust: [[2, 'ebank.lanchuan-bank.example'], [-2, 'pay.lanchuan-bank.example']] },
  });
  assert.deepEqual(await rowIds(page, 'warm_result'), ['item_trust', 'trust', '2']);
  assert.equal(await page.locator('#btntrust').innerText(), '加入');
  assert.equal(await page.locator('#item_trust td').nth(4).innerText(), '未加入');
  assert.deepEqual(await page.$$eval('#trustHide .row', (r) => r.map((x) => x.textContent)),
    ['ebank.lanchuan-bank.example正常', 'pay.lanchuan-bank.example不正常']);
  await page.click('#hidetrust');
  assert.ok(await page.locator('#trust').isVisible());
  const cache = page.locator('#item_sslcache');
  assert.equal(await cache.locator('..').getAttribute('id'), 'ture_result');
  assert.match(await cache.locator('img').getAttribute('src'), /ico_warring\.gif$/);
  assert.equal(await page.locator('#btnsslcache').innerText(), '清除');
  assert.equal(await page.locator('#item2').innerText(), ' 安装');
  await screenshot(page, 'check-results');
  await page.close();
});

test('"一键修复" does nothing during a pass and repairs what failed after it', async () => {
  const page = await suite.open({ settings: { ...LATER_RUN },
    answers: { ...goodAnswers(), 'do_check:host': false, 'do_check:4': 2 } });
  await waitText(page, '#check_text', '配置完成');
  await page.click('.btnCheck');
  await page.waitForTimeout(700);
  await page.click('.btn_repair');
  await waitText(page, '#check_text', '检测完毕');
  assert.deepEqual(await calls(page, 'do_fix'), []);
  assert.deepEqual(await calls(page, 'do_install'), []);
  await page.click('.btn_repair');
  await page.waitForFunction(() => window.__pending() === 0);
  assert.deepEqual((await calls(page, 'do_fix')).map((x) => x.args[0]), ['host', 'sslcache', 'iecache']);
  assert.deepEqual((await calls(page, 'do_install')).map((x) => x.args[0]), [4]);
  await waitText(page, '#final_result', PASS);
  await page.close();
});

test('a second full check request while a pass runs does not start another pass', async () => {
  const page = await suite.open({ settings: { ...LATER_RUN } });
  await waitText(page, '#check_text', '配置完成');
  await page.click('.btnCheck');
  await page.waitForTimeout(500);
  await page.click('.btn_recheck');
  await waitText(page, '#check_text', '检测完毕');
  await page.waitForFunction(() => window.__pending() === 0);
  assert.equal((await calls(page, 'do_check')).filter((x) => x.args[0] === 'host').length, 1);
  await page.close();
});

test('first run: guide defaults stored, start with the system, update check, guide shown, then check and repair', async () => {
  const page = await suite.open({ settings: {},
    answers: { ...goodAnswers(), 'do_check:registry': false, 'do_check:3': 2 } });
  await page.locator('#guide').waitFor({ state: 'visible' });
  assert.ok(await page.locator('#checkResult').isVisible());
  const saves = (await calls(page, 'save_settings')).map((x) => x.args.slice(0, 2));
  assert.equal(saves.filter(([k]) => k === 'AutoStart').length, 2);
  const settings = await page.evaluate(() => window.__settings);
  assert.deepEqual([settings.AutoUpdate, settings.UpdateRound, settings.AutoScan, settings.ScanRound,
    settings.CloseToTray, settings.AutoStart, settings.UserType], [0, 7, 0, 7, 0, 1, 'QL1']);
  assert.match(settings.LastCheckUpdate, LOCAL_DATE);
  assert.ok((await calls(page, 'do_AutoStart')).length >= 2);
  assert.deepEqual((await calls(page, 'check_update')).map((x) => x.args[0]), [1]);
  await screenshot(page, 'first-run-guide');
  await page.click('#guide .tip_btn');
  await page.click('#guide1 .tip_btn >> text=下一步');
  await page.click('#guide2 .tip_btn >> text=下一步');
  await page.click('#public');
  await page.click('#guide3 .tip_btn >> text=保存');
  assert.equal(await page.evaluate(() => window.__settings.UserType), 'public');
  await page.waitForFunction(() => window.__calls.some((c) => c.cmd === 'do_fix') && window.__pending() === 0,
    null, { timeout: 20000 });
  assert.deepEqual((await calls(page, 'do_fix')).map((x) => x.args[0]), ['registry', 'sslcache', 'iecache']);
  assert.deepEqual((await calls(page, 'do_install')).map((x) => x.args[0]), [3]);
  await waitText(page, '#final_result', PASS);
  assert.equal(await page.locator('#key').innerText(), '大众版用户');
  await page.close();
});

test('a later run with a due check starts the pass by itself', async () => {
  const page = await suite.open({
    settings: { ...LATER_RUN, AutoScan: 0, LastTime: '2020年1月1日 10:00:00' } });
  await waitText(page, '#check_text', '检测完毕');
  assert.ok(await page.locator('#checkResult').isVisible());
  assert.ok(!(await page.locator('#guide').isVisible()));
  assert.deepEqual(await calls(page, 'get_pageNumber'), []);
  await page.close();
});

const START_TABS = [[1, 'navCheck'], [2, 'navCertificate'], [3, 'navLink'], [4, 'navManage'], [5, 'navHelp'], [9, 'navCheck']];
for (const [number, tab] of START_TABS) {
  test(`a later run started for page ${number} opens ${tab}`, async () => {
    const page = await suite.open({ settings: { ...LATER_RUN }, pageNumber: number });
    await waitText(page, '#check_text', '配置完成');
    assert.equal(await page.locator('.menu li.on').getAttribute('id'), tab);
    assert.ok(await page.locator(`#${tab}Page`).isVisible());
    await page.close();
  });
}

test('without its notice file the configuration never counts as ready and a check waits', async () => {
  const page = await suite.open({ settings: { ...LATER_RUN },
    data: { var_url: `${suite.bank.url}/missing.js` } });
  await page.waitForFunction(() => window.__calls.some((c) => c.cmd === 'get_data'));
  await page.click('.btnCheck');
  await page.waitForTimeout(1200);
  assert.equal(await page.locator('#check_text').innerText(), '正在下载配置文件...');
  assert.equal((await calls(page, 'do_check')).filter((x) => x.args[0] === 'host').length, 0);
  await page.click('.btn_repair');
  assert.deepEqual(await calls(page, 'do_fix'), []);
  await page.close();
});

test('more items than install rows: the extra ones are named and the pass still ends', async () => {
  const items = [...SIX_ITEMS.slice(0, 5), { name: '附加工具一' }, { name: '附加工具二' }, { name: 'CFCA证书(x64)' }];
  const page = await runPass({ items, answers: { ...goodAnswers(8), 'do_check:6': 2 } });
  assert.equal(await page.locator('#final_result').innerText(), FAIL);
  assert.deepEqual(await rowIds(page, 'warm_result'), ['6']);
  await page.click('#navManage');
  assert.equal(await page.locator('#item_note').innerText(), '另有2项网银工具未在此列出，其检测结果显示在“网银检测”页。');
  await page.close();
});

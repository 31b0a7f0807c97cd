// Install list and certificate tab: install and uninstall with download
// progress, re-checking the items, and the key query with its record.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageSuite, screenshot, waitText, calls,
  goodAnswers, LATER_RUN } from './support/harness.mjs';

const suite = pageSuite();

async function manageTab(cfg) {
  const page = await suite.open({ settings: { ...LATER_RUN }, ...cfg });
  await waitText(page, '#check_text', '配置完成');
  await page.evaluate(() => {
    window.__texts = [];
    new MutationObserver((records) => records.forEach((r) => r.addedNodes.forEach((n) => window.__texts.push(n.textContent))))
      .observe(document.getElementById('check_text'), { childList: true, characterData: true, subtree: true });
  });
  await page.click('#navManage');
  await page.waitForFunction(() => window.__pending() === 0);
  return page;
}

const width = (page, id) => page.$eval(`#${id}`, (e) => e.style.width);

const INSTALLS = [
  { name: 'a download that completes', fails: false, texts: ['正在下载青翎一代驱动', '下载完成', '安装成功'],
    list: '已安装最新版本', action: ' 卸载' },
  { name: 'a download that fails', fails: true, texts: ['下载失败', '安装失败'], list: '未安装', action: ' 安装' },
];

for (const c of INSTALLS) {
  test(`install from the list: ${c.name}`, async () => {
    const page = await manageTab({ answers: { ...goodAnswers(), 'do_check:2': 2 }, downloadFails: c.fails,
      afterInstall: { 2: c.fails ? 2 : 0 } });
    assert.equal(await page.locator('#item22').innerText(), '未安装');
    await page.click('#itemload2');
    await page.waitForFunction(() => window.__pending() === 0);
    const texts = await page.evaluate(() => window.__texts.filter((t, i, a) => a.indexOf(t) === i));
    for (const t of c.texts) assert.ok(texts.includes(t), `${t} in ${texts}`);
    assert.equal(await width(page, 'progressbar2'), '270px');
    assert.equal(await width(page, 'progressbar'), '270px');
    assert.equal(await page.locator('#item22').innerText(), c.list);
    assert.equal(await page.locator('#itemload2').innerText(), c.action);
    await page.close();
  });
}

test('uninstall from the list re-checks the item and offers the install again', async () => {
  const page = await manageTab({});
  await page.click('#itemload0');
  await page.waitForFunction(() => window.__pending() === 0);
  const texts = await page.evaluate(() => window.__texts);
  assert.ok(texts.indexOf('正在卸载') < texts.indexOf('卸载完成'));
  assert.deepEqual((await calls(page, 'do_uninstall')).map((x) => x.args[0]), [0]);
  assert.equal(await page.locator('#item02').innerText(), '未安装');
  assert.equal(await page.locator('#itemload0').innerText(), ' 安装');
  assert.match(await page.locator('#item01 img').getAttribute('src'), /ico_wrong\.gif$/);
  await page.close();
});

test('the manage tab re-checks every item quietly; its button says when done', async () => {
  const page = await manageTab({ answers: { ...goodAnswers(), 'do_check:1': 1, 'do_check:3': 3 } });
  assert.deepEqual((await calls(page, 'do_check')).filter((x) => typeof x.args[0] === 'number')
    .map((x) => x.args[0]), [0, 1, 2, 3, 4, 5]);
  assert.deepEqual(await page.evaluate(() => window.__messages), []);
  assert.equal(await page.locator('#item12').innerText(), '已安装但有更新');
  assert.equal(await page.locator('#itemload1').innerText(), ' 升级');
  assert.equal(await page.locator('#item32').innerText(), '已禁用');
  assert.equal(await page.locator('#itemload3').innerText(), ' 修复');
  await screenshot(page, 'manage-list');
  await page.click('.recheckItems');
  assert.deepEqual(await page.evaluate(() => window.__messages), ['检测完毕']);
  await page.close();
});

test('on a 32-bit system the 64-bit row is hidden', async () => {
  const page = await manageTab({ is32: true });
  assert.ok(!(await page.locator('#win64').isVisible()));
  assert.equal(await page.locator('.itemList tr:visible').count(), 5);
  await page.close();
});

test('setProgress clamps the percentage and ignores downloads of no item', async () => {
  const page = await manageTab({});
  const widths = await page.evaluate(() => {
    const w = () => [document.getElementById('progressbar').style.width, document.getElementById('progressbar2').style.width];
    setProgress(true, 150); const a = w();
    setProgress(true, -20); const b = w();
    setProgress(true, 40, -1); const c = w();
    setProgress(true, 50, 0); const d = w();
    return [a, b, c, d];
  });
  assert.deepEqual(widths, [['270px', '280px'], ['0px', '280px'], ['0px', '280px'], ['135px', '135px']]);
  await page.close();
});

const KEY = { type: 'QL2', state: true, lock: true, val: true, reg: false, sn: 'QL2-20130042' };
const KEY_QUERIES = [
  { name: 'a readable key shows its record', user: 'QL2', key: KEY, driver: 0, view: 'certiDetail',
    record: ['青翎二代', '已连接', '未锁定', '有效', '未注册', 'QL2-20130042'] },
  { name: 'a locked key with a bad certificate', user: 'QL1', driver: 0, view: 'certiDetail',
    key: { type: 'QL1', state: true, lock: false, val: false, reg: true, sn: 'A1' },
    record: ['青翎一代', '已连接', '已锁定', '无效', '已注册', 'A1'] },
  { name: 'a missing driver', user: 'QL2', key: KEY, driver: 2, view: 'certiNull', getKeyInfo: false },
  { name: 'no key read', user: 'QL2', key: null, driver: 0, view: 'certiNull' },
  { name: 'a public user', user: 'public', key: KEY, driver: 0, view: 'certiNull', getKeyInfo: false },
];

for (const c of KEY_QUERIES) {
  test(`key query: ${c.name}`, async () => {
    const page = await suite.open({ settings: { ...LATER_RUN, UserType: c.user },
      key: c.key, answers: { ...goodAnswers(), 'do_check:2': c.driver, 'do_check:3': c.driver } });
    await waitText(page, '#check_text', '配置完成');
    await page.click('#navCertificate');
    await page.waitForFunction(() => window.__pending() === 0);
    await page.waitForTimeout(100);
    assert.ok(await page.locator(`#${c.view}`).isVisible());
    assert.match(await page.locator('#check_key').getAttribute('src'), /ico_check\.gif$/);
    if (c.record) {
      const ids = ['keyname', 'keystatus', 'keylock', 'keyval', 'keyreg', 'keysn'];
      assert.deepEqual(await Promise.all(ids.map((id) => page.locator(`#${id}`).innerText())), c.record);
      assert.equal(await page.evaluate(() => window.__settings.UserType), c.key.type);
      await screenshot(page, `key-record-${c.user}`);
    } else {
      assert.equal(await page.locator('#key_text').innerText(),
        '检测到您的电脑未插入网银Key或驱动未安装,请安装驱动及插Key后重新检测');
    }
    if (c.getKeyInfo === false) assert.deepEqual(await calls(page, 'getKeyInfo'), []);
    await page.close();
  });
}

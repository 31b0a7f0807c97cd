// Navigation of the page: tabs, inner views, layers and help questions, with a
// screenshot of every tab for a person to look at.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageSuite, screenshot, waitText,
  LATER_RUN } from './support/harness.mjs';

const suite = pageSuite();

const visible = (page, sel) => page.locator(sel).isVisible();

async function laterRun(cfg = {}) {
  const page = await suite.open({ settings: { ...LATER_RUN }, ...cfg });
  await waitText(page, '#check_text', '配置完成');
  return page;
}

const TABS = [
  { tab: 'navCheck', view: '#checkIndex' },
  { tab: 'navCertificate', view: '#certiNull' },
  { tab: 'navLink', view: '#bank_url' },
  { tab: 'navManage', view: '.itemList' },
  { tab: 'navHelp', view: '#helpFun' },
];

for (const { tab, view } of TABS) {
  test(`tab ${tab} shows its page and its default view`, async () => {
    const page = await laterRun({ key: null });
    await page.click(`#${tab}`);
    await page.waitForTimeout(400);
    assert.equal(await page.locator('.menu li.on').getAttribute('id'), tab);
    for (const other of TABS) {
      assert.equal(await visible(page, `#${other.tab}Page`), other.tab === tab, `${other.tab}Page`);
    }
    assert.ok(await visible(page, view));
    await screenshot(page, `tab-${tab}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

test('help opened through its side entries and links marks the entry shown', async () => {
  const page = await laterRun();
  await page.click('#helUsual');
  assert.ok(await visible(page, '#helpUsual'));
  assert.ok(!(await visible(page, '#helpFun')));
  assert.equal(await page.locator('#help-set li.on').getAttribute('id'), 'helFun2');
  await page.click('#helFun1');
  assert.ok(await visible(page, '#helpFun'));
  assert.equal(await page.locator('#help-set li.on').getAttribute('id'), 'helFun1');
  await page.click('#btn55');
  assert.ok(await visible(page, '#helpUsual'));
  await page.click('#helFun1');
  await page.click('#btn33');
  assert.ok(await visible(page, '#navLinkPage'));
  assert.equal(await page.locator('.menu li.on').getAttribute('id'), 'navLink');
  await page.close();
});

test('a question opens and closes again, its title marked while open', async () => {
  const page = await laterRun();
  await page.click('#helUsual');
  await page.click('#h5');
  assert.ok(await visible(page, '#help5'));
  assert.match(await page.locator('#help5').innerText(), /580927/);
  assert.equal(await page.locator('#h5').getAttribute('class'), 'helpT on');
  await screenshot(page, 'help-question-open');
  await page.click('#h5');
  assert.ok(!(await visible(page, '#help5')));
  assert.equal(await page.locator('#h5').getAttribute('class'), 'helpT');
  await page.close();
});

test('one layer at a time over the overlay; closing hides all of them', async () => {
  const page = await laterRun();
  await page.click('#topAbout');
  assert.ok(await visible(page, '#tip_body'));
  assert.ok(await visible(page, '#about'));
  await screenshot(page, 'layer-about');
  await page.evaluate(() => showTip('guide'));
  assert.ok(await visible(page, '#guide'));
  assert.ok(!(await visible(page, '#about')));
  await page.click('#guide .tip_btn');
  assert.ok(await visible(page, '#guide1'));
  assert.ok(!(await visible(page, '#guide')));
  await page.click('#guide1 .tips_close');
  for (const id of ['tip_body', 'guide', 'guide1', 'guide2', 'guide3', 'about']) {
    assert.ok(!(await visible(page, `#${id}`)), id);
  }
  await page.close();
});

test('the guide shows the stored settings and its choices switch the dependent fields', async () => {
  const page = await laterRun({ settings: { ...LATER_RUN, UserType: 'QL2' } });
  await page.click('#topGuid');
  assert.equal(await page.locator('#set1').inputValue(), '1');
  assert.ok(await page.locator('#set2').isDisabled(), 'manual updates disable their period');
  assert.ok(await page.locator('#set4').isDisabled());
  assert.equal(await page.locator('#set7').inputValue(), '2');
  assert.match(await page.locator('#pic').getAttribute('src'), /pic2\.gif$/);
  await page.selectOption('#set1', '0');
  assert.ok(!(await page.locator('#set2').isDisabled()));
  await page.evaluate(() => showTip('guide3'));
  await screenshot(page, 'layer-guide-type');
  await page.click('#public');
  assert.ok(!(await visible(page, '#usertype')));
  await page.click('#professional');
  assert.ok(await visible(page, '#usertype'));
  await page.close();
});

test('the certificate tab starts on the empty view when no key can be read', async () => {
  const page = await laterRun({ key: null });
  await page.click('#navCertificate');
  await waitText(page, '#key_text', '检测到您的电脑未插入网银Key或驱动未安装,请安装驱动及插Key后重新检测');
  assert.ok(await visible(page, '#certiNull'));
  assert.ok(!(await visible(page, '#certiDetail')));
  await page.close();
});

test('the network detail row opens from its link', async () => {
  const page = await laterRun();
  await page.evaluate(() => showMain('check', 'checkResult'));
  assert.ok(!(await visible(page, '#connect')));
  await page.click('#shownet');
  assert.ok(await visible(page, '#connect'));
  assert.equal(await page.locator('#net_status_hide').innerText(), '正常');
  await page.close();
});

const OPENERS = [
  { click: '#bank_url', tab: 'navLink', opens: 'https://www.lanchuan-bank.example/' },
  { click: '#per_pub_url', tab: 'navLink', opens: 'https://ebank.lanchuan-bank.example/per' },
  { click: '#corp_pub_url', tab: 'navLink', opens: 'https://ebank.lanchuan-bank.example/corp' },
  { click: '#downperca', tab: 'navCertificate', opens: 'https://ca.lanchuan-bank.example/per' },
  { click: '#downca', tab: 'navCertificate', opens: 'https://ca.lanchuan-bank.example/corp' },
];
for (const o of OPENERS) {
  test(`${o.click} opens its configured address outside the assistant`, async () => {
    const page = await laterRun({ data: { bank_url: OPENERS[0].opens, per_pub_url: OPENERS[1].opens,
      corp_pub_url: OPENERS[2].opens, per_ca_url: OPENERS[3].opens, cor_ca_url: OPENERS[4].opens } });
    await page.click(`#${o.tab}`);
    await page.click(o.click);
    const opened = await page.evaluate(() => window.__calls.filter((c) => c.cmd === 'open_ie').map((c) => c.args[0]));
    assert.deepEqual(opened, [o.opens]);
    assert.equal(new URL(page.url()).hash, '');
    await page.close();
  });
}

test('the footer link runs a manual update check and stores its time', async () => {
  const page = await laterRun();
  await page.click('#update');
  const asked = await page.evaluate(() => window.__calls.filter((c) => c.cmd === 'check_update').map((c) => c.args[0]));
  assert.deepEqual(asked, [0]);
  assert.match(await page.evaluate(() => window.__settings.LastCheckUpdate), /^\d{4}年\d{1,2}月\d{1,2}日 /);
  await page.close();
});

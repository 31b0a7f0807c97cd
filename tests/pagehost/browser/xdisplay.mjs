// A private X display for the window tests: Xvfb (and, when asked, a small
// window manager) started and stopped by the test, X tools run against it,
// and a wait for a condition instead of fixed sleeps.
import { spawn, execFileSync } from 'node:child_process';
import { setTimeout as sleep } from 'node:timers/promises';

export async function until(check, what, ms = 15000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

export class XDisplay {
  static async start({ width = 1280, height = 1024, windowManager = false } = {}) {
    const self = new XDisplay();
    self.screen = { width, height };
    self.xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    self.name = ':' + (await new Promise((resolve) => self.xvfb.stdio[3].once('data', (d) => resolve(String(d).trim()))));
    if (windowManager) {
      // No session manager and the package's default configuration.
      self.wm = spawn('openbox', ['--sm-disable'], { env: self.env(), stdio: 'ignore' });
      await until(() => /_NET_SUPPORTING_WM_CHECK\(WINDOW\)/.test(self.tryRun('xprop', '-root', '_NET_SUPPORTING_WM_CHECK')),
        'the window manager');
    }
    return self;
  }

  env() { return { ...process.env, DISPLAY: this.name }; }

  run(command, ...args) {
    return execFileSync(command, args, { env: this.env(), stdio: ['ignore', 'pipe', 'pipe'] }).toString();
  }

  tryRun(command, ...args) {
    try { return this.run(command, ...args); } catch { return ''; }
  }

  // The first visible window whose name matches `title`.
  async findWindow(title) {
    return until(() => this.tryRun('xdotool', 'search', '--onlyvisible', '--name', title).trim().split('\n')[0],
      `the window "${title}"`);
  }

  geometry(windowId) {
    const shell = this.run('xdotool', 'getwindowgeometry', '--shell', windowId);
    const value = (name) => Number(new RegExp(`${name}=(-?\\d+)`).exec(shell)[1]);
    return { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
  }

  // Top-level windows that are shown and bypass the window manager: the
  // pop-up menus of the display's programs.
  popups() {
    const ids = [...this.run('xwininfo', '-root', '-children').matchAll(/^\s+(0x[0-9a-f]+)\s/gm)].map((m) => m[1]);
    return ids.filter((id) => {
      const info = this.tryRun('xwininfo', '-id', id);
      return /Map State: IsViewable/.test(info) && /Override Redirect State: yes/.test(info);
    });
  }

  async stop() {
    if (this.wm) this.wm.kill();
    this.xvfb.kill();
  }
}

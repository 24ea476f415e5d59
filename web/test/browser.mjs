// Debian's Chromium, headless, for the page's tests and its benchmark. As
// root (CI) it runs without its sandbox; it makes no connection of its own.
import { chromium } from 'playwright-core';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium';

export async function launch() {
    const profile = mkdtempSync(join(tmpdir(), 'loopcost-chromium-'));
    return chromium.launchPersistentContext(profile, {
        executablePath: CHROMIUM,
        headless: true,
        acceptDownloads: true,
        args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
            '--disable-component-update', '--disable-sync', '--allow-file-access-from-files'],
    });
}

// Waits for the run that an action starts to end: the report leaves the
// running state (set at once by the action) for done.
export async function runAndWait(page, action) {
    await page.evaluate(() => document.getElementById('report').removeAttribute('data-state'));
    await action();
    await page.waitForSelector('#report[data-state=done]', { timeout: 60000 });
}

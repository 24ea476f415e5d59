// The page's browser tests' frame, for every file of them: a suite for each
// engine chosen (skipped, saying which package to install, where it is
// missing), its browser started once, and `pageTest`, a test on a fresh
// page opened from the file system and run to its first report, which
// ends with no page error, no policy violation and no dialog. `needs`
// names what only some drivers give; the body gets the page, and
// `open(hash)`, which opens the page again in another tab with that hash
// (closed at the test's end).
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { enginesChosen, missing, openBrowser } from './driver.mjs';
import { source } from './programs.mjs';

export const pagePath = process.env.LOOPCOST_PAGE ?? join(source, 'build/web/loopcost.html');
export const pageUrl = pathToFileURL(pagePath).href;

// What only some drivers give, in words.
const NEEDS = { colorScheme: 'dark colour scheme', download: 'download to a folder', narrow: 'window as narrow as a phone\'s' };

// body(engine, pageTest, browser()) declares an engine's tests.
export function eachEngine(body) {
    for (const engine of enginesChosen()) {
        describe(engine, { skip: missing(engine) ?? false }, () => {
            let browser;
            before(async () => {
                assert.ok(existsSync(pagePath), `no page at ${pagePath}: build the web preset`);
                browser = await openBrowser(engine);
            });
            after(async () => {
                await browser?.close();
            });
            const pageTest = (name, run, { needs, width = 1280, height = 900, colorScheme, hash = '' } = {}) => test(name, async (t) => {
                if (needs && !browser.can[needs]) {
                    t.skip(`${engine}'s driver gives no ${NEEDS[needs]}`);
                    return;
                }
                const page = await browser.open(`${pageUrl}${hash}`, { width, height, colorScheme });
                const others = [];
                const open = async (other) => {
                    const tab = await browser.open(`${pageUrl}${other}`);
                    others.push(tab);
                    return tab;
                };
                try {
                    await page.waitForSelector('#report[data-state=done]');
                    await run(page, open);
                    assert.deepEqual(await page.problems(), [], 'page errors and policy violations');
                } finally {
                    // (a page that cannot be closed leaves the test's own
                    // failure to be told)
                    await page.evaluate(() => localStorage.clear()).catch(() => {});
                    for (const tab of [...others, page])
                        await tab.close().catch(() => {});
                }
            });
            body(engine, pageTest, () => browser);
        });
    }
}

// The serious and critical problems that axe-core finds on the page, as
// "rule: targets" lines. (Evaluated by the driver: the page's policy lets
// no inline script in.)
const axe = readFileSync(join(dirname(fileURLToPath(import.meta.url)), 'node_modules/axe-core/axe.min.js'), 'utf8');
export async function seriousProblems(page) {
    if (!await page.evaluate(() => window.axe !== undefined))
        await page.evaluate(`() => { ${axe}\n}`);
    const result = await page.evaluate(() => window.axe.run());
    return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
        .map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`);
}

// The page's speed in headless Chromium, from its own performance marks:
// a 10 KB program, from the run that the debounce starts to the painted
// report; a 10 MB flat file, from choosing it to the painted report.
// Medians of five runs, against the targets.
//   node bench.mjs [PAGE]
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL, fileURLToPath } from 'node:url';
import { launch, runAndWait } from './browser.mjs';

const RUNS = 5;
const TYPED_TARGET_MS = 100;
const FILE_TARGET_MS = 2000;
const here = fileURLToPath(new URL('.', import.meta.url));
const pagePath = process.argv[2] ?? join(here, '../../build/web/loopcost.html');
const work = mkdtempSync(join(tmpdir(), 'loopcost-page-bench-'));

// Mixed statements, as the command's benchmark makes its flat programs.
function flatProgram(bytes) {
    const pieces = ['OP 1\n', 'OP 2.5\n', 'OP 17\n', 'LOOP n OP 3 END\n', 'OP 0.125\n', 'LOOP 4 OP 1 OP 2 END\n', 'OP 1e3\n'];
    const out = ['BEGIN\n'];
    let size = 6;
    for (let i = 0; size < bytes; i++) {
        out.push(pieces[i % pieces.length]);
        size += pieces[i % pieces.length].length;
    }
    out.push('END\n');
    return out.join('');
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
// The duration of the newest measure of that name, once there are `count`.
async function measure(page, name, count) {
    await page.waitForFunction(([n, k]) => performance.getEntriesByName(n).length >= k, [name, count]);
    return page.evaluate((n) => performance.getEntriesByName(n).pop().duration, name);
}

const context = await launch();
const page = context.pages()[0] ?? await context.newPage();
await page.goto(pathToFileURL(pagePath).href);
await page.waitForSelector('#report[data-state=done]');

const typed = flatProgram(10000);
const typedTimes = [];
for (let i = 0; i < RUNS; i++) {
    // the program in place (as if pasted: a browser's editing of a long
    // text is no part of the page), then a last keystroke that changes it;
    // the debounce starts the run
    await page.$eval('#program', (t, text) => {
        t.value = text;
        t.focus();
        t.setSelectionRange(text.length, text.length);
    }, typed + '\n'.repeat(i));
    await runAndWait(page, () => page.keyboard.press('Enter'));
    typedTimes.push(await measure(page, 'run-to-report', i + 2));
}

const file = join(work, 'flat-10MB.loop');
writeFileSync(file, flatProgram(10e6));
const fileTimes = [];
for (let i = 0; i < RUNS; i++) {
    await runAndWait(page, () => page.setInputFiles('#file', file));
    fileTimes.push(await measure(page, 'file-to-report', i + 1));
    await page.setInputFiles('#file', []);
}
await context.close();

const typedMs = median(typedTimes);
const fileMs = median(fileTimes);
const verdict = (ms, target) => (ms <= target ? 'pass' : 'MISS');
console.log(`10 KB program, run to painted report: ${typedMs.toFixed(0)} ms (target at most ${TYPED_TARGET_MS})  ${verdict(typedMs, TYPED_TARGET_MS)}`);
console.log(`10 MB flat file, chosen to painted report: ${fileMs.toFixed(0)} ms (target at most ${FILE_TARGET_MS})  ${verdict(fileMs, FILE_TARGET_MS)}`);
process.exitCode = typedMs <= TYPED_TARGET_MS && fileMs <= FILE_TARGET_MS ? 0 : 1;

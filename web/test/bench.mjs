// The page's speed in headless Chromium (the engine that reports long
// tasks), from its own performance marks and the page's long tasks:
// - a 10 KB program: from the end of the pause after the last key to the
//   painted report, and the longest task while the tree and plot follow;
//   from the painted report to the costs in the gutter, of the lines in
//   view and of every statement;
// - a one-statement run's instance in the worker, to its result;
// - typing into a 100 KB program (a letter, then Backspace): from a key to
//   the next painted frame, the keys' points in the frame spread,
//   with keys close together (no run between them) and 400 ms apart (a run
//   between each two), beside a bare CodeMirror page built from the same
//   packages (bare.js) and typed into in the same run; the long tasks
//   while the keys come 400 ms apart;
// - the gutter of a 10 KB program of nested loops whose every sub-program
//   is new;
// - from opening the page to an editable editor, beside the bare page;
// - a click on the run at a small n's and the walk's step buttons, and on
//   an exercise, to the frame painted after it, beside a click in the bare
//   editor's text;
// - a 1 MB program through setProgram: until it is editable, and until its
//   report is painted;
// - a 10 MB flat file: from choosing it to the painted report;
// - the page's file size.
// Medians, against the targets.
//   node bench.mjs [PAGE]
import { mkdtempSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL, fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';
import { openBrowser } from './driver.mjs';
import { runAndWait, sleep } from './run.mjs';

const RUNS = 5;
const KEYS = 40;
const TYPED_TARGET_MS = 50;
const AFTER_REPORT_TASK_MS = 50;
const KEY_TARGET_MS = 16;
// beside the bare editor: a key's frame, and the page editable after load
const KEY_RATIO_TARGET = 1.25;
const EDITABLE_RATIO_TARGET = 1.3;
// a click or key of the players and the exercises, painted, beside a
// click in the bare editor
const CLICK_RATIO_TARGET = 1.25;
const CLICKS = 20;
const SLOW_KEY_GAP_MS = 400;
const LOADS = 5;
const COSTS_VISIBLE_TARGET_MS = 100;
const COSTS_ALL_TARGET_MS = 500;
const SMALL_RUNS = 100;
const SMALL_RUN_TARGET_MS = 2;
const LARGE_TARGET_MS = 2000;
const FILE_TARGET_MS = 2000;
const PAGE_TARGET_BYTES = 400e3;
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

// Nested loops whose every operation's cost holds `salt`, so that no
// sub-program of one salt is a sub-program of another.
function nestedProgram(bytes, salt) {
    const out = ['BEGIN\n'];
    let size = 6;
    for (let j = 0; size < bytes; j++) {
        const block = `LOOP n\n  LOOP ${j % 5 + 2}\n    OP ${salt}.${j}\n  END\n  OP ${salt}${j}\nEND\n`;
        out.push(block);
        size += block.length;
    }
    out.push('END\n');
    return out.join('');
}

// The bare editor's page, beside the page's own file: the same style.
async function bareEditorPage() {
    const { outputFiles: [script] } = await esbuild.build({
        entryPoints: [join(here, 'bare.js')], bundle: true, format: 'iife', minify: true, write: false, logLevel: 'warning',
    });
    const style = readFileSync(join(here, '../page/style.css'), 'utf8');
    const first = readFileSync(join(here, '../../examples/nested.loop'), 'utf8');
    const file = join(work, 'bare.html');
    writeFileSync(file, `<!doctype html><meta charset="utf-8"><style>${style}</style><main><div id="program"></div></main>` +
        `<script type="text/plain" id="first">${first}</script><script>${script.text.replace(/<\//g, '<\\/')}</script>`);
    return pathToFileURL(file).href;
}

const p95 = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length * 0.95)];
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
// The duration of the newest measure of that name, once there are `count`.
async function measure(page, name, count) {
    await page.waitFor(([n, k]) => performance.getEntriesByName(n).length >= k, [name, count]);
    return page.evaluate((n) => performance.getEntriesByName(n).pop().duration, name);
}

// A gap of a whole number of frames (400 ms is 24 at 60 Hz) would put
// every key or click at the same point of the frame, and a run's figures
// would be those of one point, whichever it happened to be: the i-th gap
// is longer by this much, the points spread over a frame.
const FRAME_MS = 1000 / 60;
const spread = (i) => ((i * 7) % 17) / 17 * FRAME_MS;

// From each event of `type` to the frame painted after it, for each of
// `acts` (a key or a click) done in turn, `gap` ms apart and spread.
async function framesAfter(tab, type, acts, gap) {
    await tab.evaluate((t) => {
        window.benchFrames ??= {};
        if (!window.benchFrames[t]) {
            document.addEventListener(t, (event) => {
                const start = event.timeStamp;
                // the frame's callback, then a task after its paint
                requestAnimationFrame(() => setTimeout(() => window.benchFrames[t].push(performance.now() - start), 0));
            }, { capture: true });
        }
        window.benchFrames[t] = [];
    }, type);
    for (const [i, act] of acts.entries()) {
        await act();
        await sleep(gap + spread(i));
    }
    return tab.evaluate((t) => window.benchFrames[t], type);
}

// A key's frames, for each of `keys` keys typed at the end of the editor's
// text: a letter and Backspace in turn, as a slip is typed and taken back,
// so that the line never outgrows the editor's width (scrolling sideways
// to the cursor is the editor's own work, which a narrower editor meets
// sooner).
async function keyFrames(tab, keys, gap) {
    await tab.focus('#program .cm-content');
    await tab.press('Control+End');
    return framesAfter(tab, 'keydown', Array.from({ length: keys }, (_, i) => () => tab.press(i % 2 === 0 ? 'x' : 'Backspace')), gap);
}

// A click's frames, for a click on each of `selectors` in turn.
const clickFrames = (tab, selectors, gap = 100) => framesAfter(tab, 'click', selectors.map((selector) => () => tab.click(selector)), gap);

// From the page's start to its editable editor ('editable', marked by the
// page and the bare page once the editor holds its first program and has
// drawn), over fresh loads.
async function editableAfterLoad(browser, url) {
    const times = [];
    for (let i = 0; i < LOADS; i++) {
        const tab = await browser.open(url);
        await tab.waitFor(() => performance.getEntriesByName('editable').length > 0);
        times.push(await tab.evaluate(() => performance.getEntriesByName('editable')[0].startTime));
        await tab.close();
    }
    return times;
}

const browser = await openBrowser('chromium');
const bareUrl = await bareEditorPage();
const editable = { page: await editableAfterLoad(browser, pathToFileURL(pagePath).href), bare: await editableAfterLoad(browser, bareUrl) };

// the bare editor, typed into as the page is below
const bare = await browser.open(bareUrl);
await bare.waitFor(() => performance.getEntriesByName('editable').length > 0);
await bare.evaluate((t) => window.bare.setProgram(t), flatProgram(100000));
const bareKeys = { close: await keyFrames(bare, KEYS, 40), apart: await keyFrames(bare, KEYS, SLOW_KEY_GAP_MS) };
await bare.evaluate((t) => window.bare.setProgram(t), readFileSync(join(here, '../../examples/nested.loop'), 'utf8'));
const bareClicks = await clickFrames(bare, Array(CLICKS).fill('#program .cm-content'));
await bare.close();

const page = await browser.open(pathToFileURL(pagePath).href);
await page.waitForSelector('#report[data-state=done]');
// the page's long tasks (over 50 ms), kept as they come
await page.evaluate(() => {
    window.benchTasks = [];
    new PerformanceObserver((list) => window.benchTasks.push(...list.getEntries().map((e) => ({ start: e.startTime, duration: e.duration }))))
        .observe({ type: 'longtask', buffered: true });
});
const setProgram = (text) => runAndWait(page, () => page.evaluate((t) => window.loopcost.setProgram(t), text));

// the players' steps and the exercises, on the bundled example: a step of
// the run at a small n (its costs asked of the analyser), a step of the
// walk, an exercise opened (its program run) and closed
const stepClicks = await clickFrames(page, Array(CLICKS).fill('#exec-next'));
const walkClicks = await clickFrames(page, Array(CLICKS).fill('#walk-next'));
const exerciseClicks = [];
for (let i = 0; i < CLICKS / 2; i++) {
    exerciseClicks.push(...await clickFrames(page, ['[data-exercise="the-example"]'], 0));
    await page.waitForSelector('#report[data-state=done]');
    exerciseClicks.push(...await clickFrames(page, ['#exercise-close'], 0));
}

// 10 KB: the program in place, then a last key that changes it; the pause
// ends when the run starts
const typed = flatProgram(10000);
const typedTimes = [];
const afterTasks = [];
for (let i = 0; i < RUNS; i++) {
    await setProgram(typed + '\n'.repeat(i));
    await page.focus('#program .cm-content');
    await page.press('Control+End');
    await runAndWait(page, () => page.press('Enter'));
    typedTimes.push(await measure(page, 'run-to-report', i * 2 + 3));
    // the longest task from the painted report until the page shows the run
    afterTasks.push(await page.evaluate(() => {
        const painted = performance.getEntriesByName('report-painted').pop().startTime;
        return Math.max(0, ...window.benchTasks.filter((t) => t.start + t.duration > painted).map((t) => t.duration));
    }));
}

// From the painted report to the costs of the lines in view, and of every
// statement, for RUNS programs, program(i) each (each new, so that no cost
// is known before).
async function costTimesOf(program) {
    const times = { visible: [], all: [] };
    for (let i = 0; i < RUNS; i++) {
        const before = await page.evaluate(() => performance.getEntriesByName('costs-shown').length);
        await setProgram(program(i));
        await page.waitFor((k) => performance.getEntriesByName('costs-shown').length > k, before);
        const [visible, all] = await page.evaluate(() => {
            const painted = performance.getEntriesByName('report-painted').pop().startTime;
            return ['costs-visible', 'costs-shown'].map((name) => performance.getEntriesByName(name).pop().startTime - painted);
        });
        times.visible.push(visible);
        times.all.push(all);
    }
    return times;
}

// the gutter of that 10 KB program, and of a 10 KB program of nested loops
// whose every sub-program is new
const costTimes = await costTimesOf((i) => typed.replace(/OP 17\n/g, `OP ${17 + i + 1}\n`));
const freshCostTimes = await costTimesOf((i) => nestedProgram(10000, 1000 + i));

// a small run's instance in the worker: one-statement programs, each new
await page.evaluate(() => performance.clearMeasures('sub-program-run'));
for (let i = 0; i < SMALL_RUNS; i++) {
    const before = await page.evaluate(() => performance.getEntriesByName('costs-shown').length);
    await setProgram(`BEGIN LOOP ${i + 2} OP 1 END END`);
    await page.waitFor((k) => performance.getEntriesByName('costs-shown').length > k, before);
}
const smallTimes = await page.evaluate(() => performance.getEntriesByName('sub-program-run').map((e) => e.duration));

// 100 KB: keys typed at the end, close together, so that no run comes
// between, then 400 ms apart, a run between each two; the long tasks while
// they come apart
await setProgram(flatProgram(100000));
const keyTimes = await keyFrames(page, KEYS, 40);
const slowStart = await page.evaluate(() => performance.now());
const slowKeyTimes = await keyFrames(page, KEYS, SLOW_KEY_GAP_MS);
const slowTasks = await page.evaluate((start) => window.benchTasks.filter((t) => t.start >= start).map((t) => t.duration), slowStart);
await page.waitForSelector('#report[data-state=done]');

// 1 MB through setProgram: editable (the editor holds it and has drawn),
// then the report painted
const large = flatProgram(1e6);
const editableTimes = [];
const largeTimes = [];
for (let i = 0; i < RUNS; i++) {
    const [editable, painted] = await page.evaluate((text) => new Promise((resolve) => {
        const start = performance.now();
        const report = document.getElementById('report');
        report.removeAttribute('data-state');
        window.loopcost.setProgram(text);
        requestAnimationFrame(() => setTimeout(() => {
            const editable = performance.now() - start;
            const wait = () => (report.dataset.state === 'done' || performance.getEntriesByName('report-painted').some((e) => e.startTime > start)
                ? resolve([editable, performance.getEntriesByName('report-painted').pop().startTime - start])
                : setTimeout(wait, 5));
            wait();
        }, 0));
    }), large + '\n'.repeat(i));
    editableTimes.push(editable);
    largeTimes.push(painted);
    await page.waitForSelector('#report[data-state=done]');
}

const file = join(work, 'flat-10MB.loop');
writeFileSync(file, flatProgram(10e6));
const fileTimes = [];
for (let i = 0; i < RUNS; i++) {
    await runAndWait(page, () => page.setFile('#file', file));
    fileTimes.push(await measure(page, 'file-to-report', i + 1));
    await page.evaluate(() => { document.getElementById('file').value = ''; });
}
await browser.close();

const results = [
    ['10 KB program, pause to painted report', median(typedTimes), TYPED_TARGET_MS, 'ms'],
    ['10 KB program, longest task after the report', median(afterTasks), AFTER_REPORT_TASK_MS, 'ms'],
    ['10 KB program, costs of the lines in view after the painted report', median(costTimes.visible), COSTS_VISIBLE_TARGET_MS, 'ms'],
    ['10 KB program, costs of every statement after the painted report', median(costTimes.all), COSTS_ALL_TARGET_MS, 'ms'],
    ['a one-statement run in the worker, instance to result (median of 100)', median(smallTimes), SMALL_RUN_TARGET_MS, 'ms'],
    ['10 KB nested program, nothing cached: costs in view after the painted report', median(freshCostTimes.visible), COSTS_VISIBLE_TARGET_MS, 'ms'],
    ['10 KB nested program, nothing cached: every cost after the painted report', median(freshCostTimes.all), COSTS_ALL_TARGET_MS, 'ms'],
    ['100 KB program, keys 40 ms apart, key to painted frame', median(keyTimes), KEY_TARGET_MS, 'ms'],
    ['100 KB program, keys 400 ms apart, key to frame, median beside the bare editor', median(slowKeyTimes) / median(bareKeys.apart), KEY_RATIO_TARGET, 'x'],
    ['100 KB program, keys 400 ms apart, key to frame, 95th percentile beside the bare editor', p95(slowKeyTimes) / p95(bareKeys.apart), KEY_RATIO_TARGET, 'x'],
    ['100 KB program, keys 400 ms apart, tasks over 50 ms', slowTasks.length, 0, 'tasks'],
    ['the page editable after load, beside the bare editor', median(editable.page) / median(editable.bare), EDITABLE_RATIO_TARGET, 'x'],
    ['a step of the run at a small n, click to painted frame, beside a click in the bare editor', median(stepClicks) / median(bareClicks), CLICK_RATIO_TARGET, 'x'],
    ['a step of the walk, click to painted frame, beside a click in the bare editor', median(walkClicks) / median(bareClicks), CLICK_RATIO_TARGET, 'x'],
    ['an exercise opened or closed, click to painted frame, beside a click in the bare editor', median(exerciseClicks) / median(bareClicks), CLICK_RATIO_TARGET, 'x'],
    ['1 MB program by setProgram, editable', median(editableTimes), LARGE_TARGET_MS, 'ms'],
    ['1 MB program by setProgram, painted report', median(largeTimes), LARGE_TARGET_MS, 'ms'],
    ['10 MB flat file, chosen to painted report', median(fileTimes), FILE_TARGET_MS, 'ms'],
    ['the page file', statSync(pagePath).size, PAGE_TARGET_BYTES, 'bytes'],
];
console.log(`(a click in the bare editor ${median(bareClicks).toFixed(1)} ms; a step ${median(stepClicks).toFixed(1)}, a walk's step ${median(walkClicks).toFixed(1)}, an exercise ${median(exerciseClicks).toFixed(1)} ms)`);
console.log(`(the bare editor: keys 40 ms apart ${median(bareKeys.close).toFixed(1)} ms, 400 ms apart ${median(bareKeys.apart).toFixed(1)} ms median, ${p95(bareKeys.apart).toFixed(1)} ms 95th percentile; the page ${median(slowKeyTimes).toFixed(1)} and ${p95(slowKeyTimes).toFixed(1)} ms; editable after ${median(editable.bare).toFixed(0)} ms, the page ${median(editable.page).toFixed(0)} ms; longest task ${Math.max(0, ...slowTasks).toFixed(0)} ms)`);
let missed = false;
for (const [what, value, target, unit] of results) {
    const pass = value <= target;
    missed ||= !pass;
    console.log(`${what}: ${value < 10 && unit !== 'tasks' ? value.toFixed(2) : value.toFixed(0)} ${unit} (target at most ${target})  ${pass ? 'pass' : 'MISS'}`);
}
process.exitCode = missed ? 1 : 0;

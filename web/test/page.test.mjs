// The page, opened from the file system in each browser engine (Chromium,
// Firefox, WebKit), each test on a fresh page: every case and example gives
// the native program's bytes and status, typed into the editor and chosen
// as a file; the editor colours the words and underlines a diagnostic's
// word and the warnings; the tree has a node per listing entry, inside its
// drawing, and every view marks the same statement; the gutter's figures
// are the command's; the player steps both listings; a failure inside the
// analyser's worker is said; nothing from a program or a link becomes
// markup; no page error or policy violation; axe finds no serious problem.
//   LOOPCOST=... LOOPCOST_PAGE=... ENGINES=chromium,firefox,webkit node --test
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { pathToFileURL, fileURLToPath } from 'node:url';
import { deflateRawSync } from 'node:zlib';
import { eachEngine, pagePath, pageUrl, seriousProblems } from './suite.mjs';
import { EXERCISES } from '../run/exercises.js';
import { runAndWait, sleep } from './run.mjs';
import {
    addsProgram, diagnosticWord, example, examples, generated, givenN, isTypable, listingEntries, listingPrefix, native,
    nativeCost, nativeOffset, programs, runsAt, source, statementsOf, treeOf,
} from './programs.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const shots = process.env.SCREENSHOTS ?? dirname(pagePath);
const work = mkdtempSync(join(tmpdir(), 'loopcost-page-'));
const EDITOR = '#program .cm-content';

// Puts a short program into the editor and runs it at once.
async function typeProgram(page, text) {
    await runAndWait(page, async () => {
        await page.paste(EDITOR, text);
        await page.press('Control+Enter');
    });
    assert.equal(await programText(page), text, 'the editor holds what was put in');
}

// Whether a program holds a word at all.
const hasWords = (text) => /[^ \t\n\v\f\r]/.test(text);

const programText = (page) => page.evaluate(() => window.loopcost.program());

function selectedText(page) {
    return page.evaluate(() => {
        const { from, to } = window.loopcost.selection();
        return window.loopcost.program().slice(from, to);
    });
}

// Puts the editor's cursor at a text offset, with the keyboard: down to
// its line, then along it (from the first column, which ArrowDown keeps).
async function placeCursor(page, at) {
    const lines = (await programText(page)).slice(0, at).split('\n');
    await page.focus(EDITOR);
    await page.press('Control+Home', ...Array(lines.length - 1).fill('ArrowDown'), ...Array(lines[lines.length - 1].length).fill('ArrowRight'));
}

// The centre of the character at a text offset, read off the lines drawn
// (a short program is drawn whole): its line scrolled into view, then,
// once the editor has drawn again, its place.
function characterAt(page, at) {
    return page.evaluate(async (target) => {
        const locate = (scroll) => {
            let offset = 0;
            for (const line of document.querySelectorAll('#program .cm-line')) {
                const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
                for (let node = walker.nextNode(); node; node = walker.nextNode()) {
                    if (target >= offset && target < offset + node.length) {
                        if (scroll) {
                            line.scrollIntoView({ block: 'nearest' });
                            return null;
                        }
                        const range = document.createRange();
                        range.setStart(node, target - offset);
                        range.setEnd(node, target - offset + 1);
                        const box = range.getBoundingClientRect();
                        return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
                    }
                    offset += node.length;
                }
                offset += 1;
            }
            return null;
        };
        locate(true);
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        return locate(false);
    }, at);
}

async function clickCharacter(page, at) {
    const { x, y } = await characterAt(page, at);
    await page.clickAt(x, y);
}

// The text offsets of the editor's elements that match the selector, as
// [from, to], read off the lines drawn (a short program is drawn whole).
function rangesOf(page, selector) {
    return page.evaluate((sel) => {
        const ranges = [];
        let offset = 0;
        for (const line of document.querySelectorAll('#program .cm-line')) {
            const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
            for (let node = walker.nextNode(); node; node = walker.nextNode()) {
                const inside = node.parentElement.closest(sel);
                const last = ranges[ranges.length - 1];
                if (inside && last && last[1] === offset && last.element === inside)
                    last[1] += node.length;
                else if (inside)
                    ranges.push(Object.assign([offset, offset + node.length], { element: inside }));
                offset += node.length;
            }
            offset += 1;
        }
        return ranges.map(([from, to]) => [from, to]);
    }, selector);
}

// The underline drawn under the first element that matches, as computed.
function underline(page, selector) {
    return page.evaluate((sel) => {
        const element = document.querySelector(sel);
        if (!element)
            return null;
        const style = getComputedStyle(element);
        return `${style.textDecorationLine} ${style.textDecorationStyle}`;
    }, selector);
}

// The bytes behind the download link, read as the browser would save them.
// The download is linked once the report is painted: it is read when shown.
async function linkedBytes(page) {
    await page.waitForSelector('#download:not([hidden])');
    const base64 = await page.evaluate(async () => {
        const bytes = new Uint8Array(await (await fetch(document.getElementById('download').href)).arrayBuffer());
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000)
            text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        return btoa(text);
    });
    return Buffer.from(base64, 'base64');
}

// Every cost marker of the gutter, by its statement's first position: the
// editor is scrolled through, since only the lines in view are drawn.
// The cost markers in the gutter, each recorded once a person can see it
// whole: its line scrolled into view, the marker inside the editor's
// visible part, not cut (its text as wide as its box allows), and the
// element on top at its centre. {from: {cost, adds, times, text}}.
async function costMarkers(page) {
    await page.waitFor(() => performance.getEntriesByName('costs-shown').length > 0);
    return page.evaluate(async () => {
        const scroller = document.querySelector('#program .cm-scroller');
        const markers = {};
        for (let top = 0; ; top += 150) {
            scroller.scrollTop = top;
            await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
            const view = scroller.getBoundingClientRect();
            for (const m of document.querySelectorAll('#program .lc-cost')) {
                const box = m.getBoundingClientRect();
                const inView = box.top >= view.top && box.bottom <= view.bottom && box.left >= view.left && box.right <= view.right && box.width > 0;
                const whole = m.scrollWidth <= m.clientWidth + 1;
                const onTop = m.contains(document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
                const shown = getComputedStyle(m).visibility === 'visible' && Number(getComputedStyle(m).opacity) > 0;
                if (inView && whole && onTop && shown)
                    // (only the attributes it has: not every driver gives
                    // back a key whose value is undefined)
                    markers[m.dataset.from] = Object.fromEntries(Object.entries({ cost: m.dataset.cost, adds: m.dataset.adds, times: m.dataset.times, text: m.textContent }).filter(([, v]) => v !== undefined));
            }
            if (top >= scroller.scrollHeight)
                break;
        }
        scroller.scrollTop = 0;
        return markers;
    });
}

// Every node's box inside the drawing's own size (so that panning shows
// it), and no two boxes overlapping.
async function assertNodesInsideDrawing(page, name, count) {
    const { width, height, boxes } = await page.evaluate(() => {
        const drawing = document.querySelector('#tree .tree-drawing');
        return {
            width: Number(drawing.dataset.width), height: Number(drawing.dataset.height),
            boxes: [...drawing.querySelectorAll('[data-node]')].map((g) => {
                const rect = g.querySelector('rect');
                return { x: rect.x.baseVal.value, y: rect.y.baseVal.value, w: rect.width.baseVal.value, h: rect.height.baseVal.value };
            }),
        };
    });
    assert.equal(boxes.length, count, name);
    for (const b of boxes)
        assert.ok(b.x >= 0 && b.y >= 0 && b.x + b.w <= width + 0.5 && b.y + b.h <= height + 0.5,
            `${name}: a node at ${b.x},${b.y} lies outside the ${width} x ${height} drawing`);
    for (let i = 0; i < boxes.length; i++)
        for (let k = i + 1; k < boxes.length; k++) {
            const a = boxes[i], b = boxes[k];
            const apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            assert.ok(apart, `${name}: two nodes overlap at ${a.x},${a.y} and ${b.x},${b.y}`);
        }
}

// Every node's box on the screen inside the tree's panel.
async function assertTreeFits(page, name) {
    const outside = await page.evaluate(() => {
        const panel = document.querySelector('#tree svg').getBoundingClientRect();
        return [...document.querySelectorAll('#tree [data-node] rect')].map((r) => r.getBoundingClientRect())
            .filter((b) => b.left < panel.left - 0.5 || b.top < panel.top - 0.5 || b.right > panel.right + 0.5 || b.bottom > panel.bottom + 0.5)
            .map((b) => `${b.left},${b.top}`);
    });
    assert.deepEqual(outside, [], `${name}: nodes outside the panel`);
}

// The page with its assets changed, as a test build of its own: `change`
// gets the assets (the deflated module, the worker's script, ...).
function pageWith(name, change) {
    const html = readFileSync(pagePath, 'utf8');
    const [whole, json] = /<script type="application\/json" id="assets">([\s\S]*?)<\/script>/.exec(html);
    const assets = JSON.parse(json);
    change(assets);
    const changed = whole.replace(json, () => JSON.stringify(assets).replace(/</g, '\\u003c'));
    const path = join(work, `${name}.html`);
    writeFileSync(path, html.replace(whole, () => changed));
    return pathToFileURL(path).href;
}

// Small WebAssembly modules, written out: one whose _start traps, and one
// that imports what no host gives.
const WASM_HEADER = [0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00];
const WASM_TYPE_VOID = [0x01, 0x04, 0x01, 0x60, 0x00, 0x00];
const TRAPPING_MODULE = Buffer.from([
    ...WASM_HEADER, ...WASM_TYPE_VOID,
    0x03, 0x02, 0x01, 0x00,                    // one function of that type
    0x05, 0x03, 0x01, 0x00, 0x01,              // one memory of a page
    0x07, 0x13, 0x02,                          // exports: memory and _start
    0x06, ...Buffer.from('memory'), 0x02, 0x00,
    0x06, ...Buffer.from('_start'), 0x00, 0x00,
    0x0a, 0x05, 0x01, 0x03, 0x00, 0x00, 0x0b,  // its body: unreachable
]);
const UNLINKABLE_MODULE = Buffer.from([
    ...WASM_HEADER, ...WASM_TYPE_VOID,
    0x02, 0x09, 0x01, 0x03, ...Buffer.from('env'), 0x01, ...Buffer.from('f'), 0x00, 0x00,
]);
const deflated = (bytes) => deflateRawSync(bytes).toString('base64');

// Each way a worker can fail: the page built with it, and what the status
// line says.
const FAILURES = [
    ['a module that is not deflated', (a) => { a.module = Buffer.from('not deflated').toString('base64'); },
        /^The analyser failed: its module could not be unpacked \(.+\)\. The next edit, or Run, tries again\.$/],
    ['a module that does not compile', (a) => { a.module = deflated(Buffer.from('not a module')); },
        /^The analyser failed: its module did not compile \(CompileError: .+\)\. The next edit, or Run, tries again\.$/],
    ['a module that cannot be instantiated', (a) => { a.module = deflated(UNLINKABLE_MODULE); },
        /^The analyser failed: it stopped with an error \((TypeError|LinkError): .+\)\. The next edit, or Run, tries again\.$/],
    ['a module that traps', (a) => { a.module = deflated(TRAPPING_MODULE); },
        /^The analyser failed: it stopped with an error \(RuntimeError: .+\)\. The next edit, or Run, tries again\.$/],
    ['a worker whose script does not parse', (a) => { a.worker = 'this is not a script ('; },
        /^The analyser failed: its worker could not start \(.+\)\. The next edit, or Run, tries again\.$/],
];

const MARKUP = "BEGIN OP 1 <img/src='x'/onerror=alert(1)> END";

eachEngine((engine, pageTest, browserOf) => {
    {
        pageTest('the bundled example and its screenshot', async (page) => {
            const nested = example('nested.loop');
            assert.equal(await programText(page), nested.text, 'the page opens with the example');
            assert.equal(await page.text('#report'), nested.output.toString('utf8'));
            // with the player four steps into the postorder listing and a
            // loop's cost explained
            for (let i = 0; i < 4; i++)
                await page.click('#walk-next');
            await page.waitForSelector('#program .lc-cost');
            await page.hover('#program .lc-cost', 1);
            await page.waitForSelector('.lc-cost-tip');
            await page.screenshot(join(shots, `loopcost-page-${engine}.png`));
            await page.move(0, 0);
        }, { height: 1000 });

        pageTest('the bundled example in the dark, and its screenshot', async (page) => {
            assert.equal(await page.evaluate(() => matchMedia('(prefers-color-scheme: dark)').matches), true);
            await page.screenshot(join(shots, `loopcost-page-${engine}-dark.png`));
        }, { height: 1000, colorScheme: 'dark', needs: 'colorScheme' });

        pageTest('every program put in gives the native bytes and status', async (page) => {
            const typable = programs.filter((p) => isTypable(p.bytes));
            assert.ok(typable.length > 50);
            for (const p of typable) {
                await typeProgram(page, p.text);
                assert.equal(await page.attribute('#report', 'data-status'), String(p.status), p.name);
                assert.equal(await page.text('#report'), p.output.toString('utf8'), p.name);
            }
        });

        pageTest('a program typed key by key is indented as it is typed, and runs as the command does', async (page) => {
            await page.focus(EDITOR);
            await page.press('Control+a', 'Delete');
            await page.type('BEGIN\nLOOP n\nLOOP 2.5\nOP 1\nEND\nOP 2\nEND\nEND');
            const text = 'BEGIN\n  LOOP n\n    LOOP 2.5\n      OP 1\n    END\n    OP 2\n  END\nEND';
            assert.equal(await programText(page), text);
            await runAndWait(page, () => page.press('Control+Enter'));
            assert.equal(await page.text('#report'), native(text).stdout.toString());
            // Tab and Shift+Tab indent and dedent the line; Escape then Tab
            // moves on
            await page.press('Control+Home', 'ArrowDown', 'Tab');
            assert.equal((await programText(page)).split('\n')[1], '    LOOP n');
            await page.press('Shift+Tab');
            assert.equal(await programText(page), text);
            assert.equal(await page.evaluate(() => document.activeElement.classList.contains('cm-content')), true, 'Tab stays in the editor');
            await page.press('Escape', 'Tab');
            assert.equal(await page.evaluate(() => document.activeElement.id), 'run');
        });

        pageTest('a diagnostic underlines exactly the word it names, where the program stopped', async (page) => {
            // (an empty program is offered a start instead: its own test)
            const diagnostics = programs.filter((p) => p.status === 1 && isTypable(p.bytes) && hasWords(p.text) && diagnosticWord(p.output.toString('utf8')) !== null);
            assert.ok(diagnostics.length > 10);
            for (const p of diagnostics) {
                await typeProgram(page, p.text);
                await page.waitForSelector('#program .cm-lint-marker-error');
                const word = diagnosticWord(p.output.toString('utf8'));
                if (word === 'end of input') {
                    // a mark at the end of the program
                    assert.equal(await page.count('#program .cm-lintPoint-error'), 1, p.name);
                    assert.deepEqual(await rangesOf(page, '.cm-lintRange-error'), [], p.name);
                    continue;
                }
                const ranges = await rangesOf(page, '.cm-lintRange-error');
                assert.equal(ranges.length, 1, `${p.name}: ${JSON.stringify(ranges)}`);
                const [start, end] = ranges[0];
                assert.equal(p.text.slice(start, end), word, p.name);
                assert.equal(await underline(page, '#program .cm-lintRange-error'), 'underline wavy', p.name);
                // the native program stopped just past that word and one byte
                const stopped = nativeOffset(p.path);
                const endByte = Buffer.byteLength(p.text.slice(0, end));
                assert.ok(stopped === endByte || stopped === endByte + 1, `${p.name}: word ends at ${endByte}, native stopped at ${stopped}`);
            }
        });

        pageTest('a run without a report says in plain words what its message means', async (page) => {
            const stopped = programs.filter((p) => p.status === 1 && isTypable(p.bytes) && hasWords(p.text));
            assert.ok(stopped.length > 10);
            for (const p of stopped) {
                await typeProgram(page, p.text);
                const message = p.output.toString('utf8');
                const explained = await page.text('#explain');
                const check = /\((\d)\)!?\n$/.exec(message) ?? /!\((5)\)\n$/.exec(message);
                // the message, then what it means
                if (check)
                    assert.ok(explained.split('\n').some((line) => line.startsWith(`(${check[1]}): `)), `${p.name}: ${explained}`);
                else
                    assert.ok(explained.length > 20, `${p.name}: ${explained}`);
                const kind = /\s(\d+) (?:\(\d\)!|num=)/.exec(message)?.[1];
                if (kind === '14')
                    assert.match(explained, /a number \(kind 14/, p.name);
                if (kind === '16')
                    assert.match(explained, /end of the program|an END is missing/, p.name);
                if (message.startsWith('Too many nested'))
                    assert.doesNotMatch(await page.text('#tree'), /did not parse/, p.name);
            }
            const said = [
                ['BEGIN LOOP 2 OP 1 End END', /"End" is not END/],
                ['BEGIN LOOP OP 2 END END', /The word after LOOP is always its count: "OP" was taken as one/],
                ['BEGIN LOOP 2 OP 1', /an END is missing/],
                ['BEGIN OP 1 END', /^$/],
            ];
            for (const [text, want] of said) {
                await typeProgram(page, text);
                assert.match(await page.text('#explain'), want, text);
            }
        });

        pageTest('an empty program offers the bundled example and the reference, not an error', async (page) => {
            for (const text of ['', '  \n\t\n']) {
                await runAndWait(page, () => page.evaluate((t) => window.loopcost.setProgram(t), text));
                assert.equal(await page.text('#report'), native(text).stdout.toString(), 'the report is still the command\'s');
                assert.equal(await page.attribute('#explain', 'data-kind'), 'empty');
                assert.match(await page.text('#explain'), /^The program is empty/);
                assert.equal(await page.count('#program .cm-lintRange-error, #program .cm-lintPoint-error'), 0, 'no error underlined');
            }
            await page.click('#explain [aria-controls="reference"]');
            assert.equal(await page.evaluate(() => document.getElementById('reference').open), true);
            assert.match(await page.text('#reference'), /A list adds.*A loop multiplies/s);
            await runAndWait(page, () => page.click('#start-example'));
            assert.equal(await programText(page), example('nested.loop').text);
            assert.equal(await page.text('#report'), example('nested.loop').output.toString('utf8'));
        });

        pageTest('a count or cost that is not a plain number or is below zero, and words after the final END, are warned of', async (page) => {
            const cases = [
                ['BEGIN LOOP m OP 1 END END', [/Line 1: "m" is not a plain decimal number; the count was read as 0 \(LOOP-Stmt2 0\)/]],
                ['BEGIN\nOP two\nOP 1,5\nEND', [/Line 2: "two" .* cost was read as 0.00/, /Line 3: "1,5" .* cost was read as 1.00 \(OP-Stmt 1.00\)/]],
                ['BEGIN OP 1 END\nOP 2 END', [/Line 2: the words after the program's final END are not read/]],
                ['BEGIN OP 1 END\n\n', []],
                ['BEGIN LOOP 2.5 OP -3 OP .5e1 END END', [/Line 1: the cost -3 is below zero: .* \(OP-Stmt -3.00\)/]],
                ['BEGIN\nLOOP -2\n  OP 1\nEND\nEND', [/Line 2: the count -2 is below zero: .* \(LOOP-Stmt2 -2\)/]],
                ['BEGIN LOOP 2.5 OP 3 OP .5e1 OP -0 END END', []],
            ];
            for (const [text, wants] of cases) {
                await typeProgram(page, text);
                const said = await page.text('#explain');
                assert.equal(said.split('\n').filter((line) => line.startsWith('Warning: ')).length, wants.length, `${text}: ${said}`);
                for (const want of wants)
                    assert.match(said, want, text);
                // the report stays the command's
                assert.equal(await page.attribute('#report', 'data-status'), '0', text);
                // each warning's words underlined in the editor
                if (wants.length > 0) {
                    await page.waitForSelector('#program .cm-lintRange-warning');
                    assert.equal(await underline(page, '#program .cm-lintRange-warning'), 'underline wavy', text);
                }
                assert.equal((await rangesOf(page, '.cm-lintRange-warning')).length, wants.length, text);
            }
            // exactly the count's word
            await typeProgram(page, 'BEGIN LOOP m OP 1 END END');
            await page.waitForSelector('#program .cm-lintRange-warning');
            assert.deepEqual(await rangesOf(page, '.cm-lintRange-warning'), [[11, 12]]);
        });

        pageTest('the editor colours the five words, numbers and other words', async (page) => {
            await typeProgram(page, 'BEGIN LOOP n OP 2.5 END LOOP End OP 3x END END');
            const classes = await page.evaluate(() => [...document.querySelectorAll('#program .cm-line span[class^="lc-"]')]
                .map((s) => `${s.textContent}:${s.className}`));
            assert.deepEqual(classes, [
                'BEGIN:lc-keyword', 'LOOP:lc-keyword', 'n:lc-n', 'OP:lc-keyword', '2.5:lc-number', 'END:lc-keyword',
                'LOOP:lc-keyword', 'End:lc-not-number', 'OP:lc-keyword', '3x:lc-not-number', 'END:lc-keyword', 'END:lc-keyword',
            ]);
            assert.equal(await underline(page, '#program .lc-not-number'), 'underline dotted');
        });

        pageTest('the tree has one node per listing entry, inside its drawing in both shapes', async (page) => {
            for (const p of [...programs.filter((q) => q.status === 0 && isTypable(q.bytes)), ...generated]) {
                await typeProgram(page, p.text);
                const entries = listingEntries(p.output.toString('utf8'), 'postorder').length;
                assert.equal(await page.count('#tree [data-node]'), entries, p.name);
                for (const binary of [false, true]) {
                    await page.setChecked('#tree-binary', binary);
                    await assertNodesInsideDrawing(page, `${p.name}${binary ? ' (binary)' : ''}`, entries);
                }
                await page.setChecked('#tree-binary', false);
            }
        });

        const assertExampleFitted = async (page, width) => {
            await assertTreeFits(page, `${width} px`);
            const size = await page.evaluate(() => document.querySelector('#tree text').getBoundingClientRect().height);
            assert.ok(size >= 9, `labels ${size} px high at ${width} px`);
        };

        pageTest('the bundled example\'s tree opens fitted at 375 px', (page) => assertExampleFitted(page, 375),
            { width: 375, needs: 'narrow' });

        pageTest('the bundled example\'s tree opens fitted at 1280 px; it zooms, pans and fits again', async (page) => {
            await assertExampleFitted(page, 1280);
            const transform = () => page.attribute('#tree .tree-drawing', 'transform');
            const fitted = await transform();
            await page.focus('#tree');
            await page.press('+');
            assert.notEqual(await transform(), fitted, 'the + key zooms');
            await page.press('0');
            assert.equal(await transform(), fitted, 'the 0 key fits');
            const corner = await page.evaluate(() => {
                const b = document.querySelector('#tree svg').getBoundingClientRect();
                return { x: Math.round(b.x + 4), y: Math.round(b.y + b.height - 4) };
            });
            await page.drag(corner, { x: corner.x + 60, y: corner.y - 20 });
            assert.notEqual(await transform(), fitted, 'dragging pans');
            await page.click('#tree-fit');
            assert.equal(await transform(), fitted, 'the fit button fits');
            // a node focused from the keyboard comes into the panel: zoomed
            // in far, each statement in turn
            await page.press('Escape');
            for (let i = 0; i < 6; i++)
                await page.click('#tree-zoom-in');
            const statements = await page.count('#tree g[role=button]');
            for (let i = 0; i < statements; i++) {
                await page.focus('#tree g[role=button]', i);
                const inside = await page.evaluate(() => {
                    const panel = document.querySelector('#tree svg').getBoundingClientRect();
                    const b = document.activeElement.getBoundingClientRect();
                    return b.left >= panel.left && b.right <= panel.right && b.top >= panel.top && b.bottom <= panel.bottom;
                });
                assert.ok(inside, `statement ${i} focused outside the panel`);
            }
        });

        pageTest('the binary view draws the same nodes, each left child down-left of its node and each right child down-right', async (page) => {
            const labels = () => page.evaluate(() => [...document.querySelectorAll('#tree [data-node]')].map((g) => `${g.dataset.node}:${g.textContent}`).sort());
            for (const p of examples) {
                await typeProgram(page, p.text);
                const chain = await labels();
                await page.setChecked('#tree-binary', true);
                assert.deepEqual(await labels(), chain, p.name);
                // the test's own tree: its nodes' ids are their inorder places
                const { nodes } = treeOf(p.text);
                const centres = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll('#tree [data-node]')].map((g) => {
                    const r = g.querySelector('rect');
                    return [g.dataset.node, { x: r.x.baseVal.value + r.width.baseVal.value / 2, y: r.y.baseVal.value }];
                })));
                for (const node of nodes) {
                    const at = centres[node.id];
                    if (node.left)
                        assert.ok(centres[node.left.id].x < at.x && centres[node.left.id].y > at.y, `${p.name}: node ${node.id}'s left child`);
                    if (node.right)
                        assert.ok(centres[node.right.id].x > at.x && centres[node.right.id].y > at.y, `${p.name}: node ${node.id}'s right child`);
                }
                await page.setChecked('#tree-binary', false);
            }
        });

        pageTest('every view is linked: a node, its two entries and the cursor mark one statement', async (page) => {
            const linkedNow = () => page.evaluate(() => [...document.querySelectorAll('#tree [data-linked], #report [data-linked]')]
                .map((e) => `${e.dataset.listing ?? 'tree'}:${e.dataset.node}`));
            for (const p of [...examples, ...generated]) {
                await page.evaluate(() => performance.clearMarks('costs-shown'));
                await typeProgram(page, p.text);
                // (the gutter widens as the costs come: the words are
                // clicked where they stay)
                await page.waitFor(() => performance.getEntriesByName('costs-shown').length > 0);
                // the report's text is still the command's bytes
                assert.equal(await page.text('#report'), p.output.toString('utf8'), p.name);
                const entries = await page.evaluate(() => [...document.querySelectorAll('#report [data-entry]')]
                    .map((e) => ({ listing: e.dataset.listing, node: e.dataset.node, text: e.textContent })));
                const nodes = await page.evaluate(() => [...document.querySelectorAll('#tree [data-node]')].map((g) => ({ node: g.dataset.node, text: g.textContent })));
                const labelOf = new Map(nodes.map((n) => [n.node, n.text]));
                for (const listing of ['postorder', 'inorder']) {
                    const mine = entries.filter((e) => e.listing === listing);
                    assert.equal(mine.length, nodes.length, `${p.name} ${listing}`);
                    assert.equal(new Set(mine.map((e) => e.node)).size, nodes.length, `${p.name}: each node once in ${listing}`);
                    for (const e of mine)
                        assert.equal(e.text, labelOf.get(e.node), `${p.name} ${listing}: entry ${e.text} names node ${e.node}`);
                }
                // inorder lists the nodes in the order of their ids
                assert.deepEqual(entries.filter((e) => e.listing === 'inorder').map((e) => Number(e.node)), nodes.map((_, i) => i), p.name);
                // the whole tree in the panel, to hover each node
                await page.click('#tree-fit');
                for (const { node } of nodes) {
                    await page.hover(`#tree [data-node="${node}"]`);
                    assert.deepEqual((await linkedNow()).sort(), [`inorder:${node}`, `postorder:${node}`, `tree:${node}`].sort(), `${p.name}: hovering node ${node}`);
                    // and the statement's words in the editor
                    const label = labelOf.get(node);
                    if (label !== 'Stmtlist') {
                        const words = await page.evaluate(() => [...document.querySelectorAll('#program [data-linked]')].map((e) => e.textContent).join(' ').replace(/\s+/g, ' ').trim());
                        const head = label.startsWith('OP') ? 'OP' : 'LOOP';
                        assert.ok(words.startsWith(head) && (head === 'OP' || words.endsWith('END')), `${p.name}: node ${node} marks "${words}"`);
                    }
                }
                await page.move(0, 0);
                // the cursor in each statement's first word marks that statement
                // (on its second character or its third, by turns: lines
                // scrolled into view one after another can put their words
                // at one point, and clicks there would make a double click)
                const postorder = entries.filter((e) => e.listing === 'postorder');
                for (const [i, m] of [...p.text.matchAll(/\b(LOOP|OP)\b/g)].entries()) {
                    const at = m.index + 1 + (i % 2);
                    await clickCharacter(page, at);
                    const marked = (await linkedNow()).map((e) => e.split(':')[1]);
                    assert.equal(marked.length, 3, `${p.name}: the cursor at ${at} marks ${marked}`);
                    assert.equal(new Set(marked).size, 1, p.name);
                    assert.ok(postorder.some((e) => e.node === marked[0] && e.text.startsWith(m[1])), `${p.name}: ${m[1]} at ${m.index} marks node ${marked[0]}`);
                }
            }
            // the cursor in a statement's words marks it: "OP 4" in the
            // example, and the LOOP and END of the loop around it as a pair
            const nested = example('nested.loop').text;
            await typeProgram(page, nested);
            const at = nested.indexOf('OP 4') + 1;
            await placeCursor(page, at);
            const marked = await page.evaluate(() => [...document.querySelectorAll('#tree [data-linked], #report [data-linked]')].map((e) => e.textContent));
            assert.deepEqual(marked, ['OP-Stmt 4.00', 'OP-Stmt 4.00', 'OP-Stmt 4.00']);
            const outer = nested.indexOf('LOOP n');
            const outerEnd = nested.indexOf('END', nested.indexOf('OP 4'));
            assert.deepEqual(await rangesOf(page, '[data-pair]'), [[outer, outer + 4], [outerEnd, outerEnd + 3]]);
            assert.deepEqual(await rangesOf(page, '#program [data-linked]'), [[at - 1, at + 3]]);
            // and linking can be switched off
            await page.setChecked('#link-views', false);
            assert.equal(await page.count('[data-linked]'), 0);
        });

        pageTest('a listing is one stop for Tab; the arrow keys move along it, marking each statement', async (page) => {
            const report = example('nested.loop').output.toString('utf8');
            const stops = await page.evaluate(() => [...document.querySelectorAll('#report [data-entry]')]
                .filter((e) => e.tabIndex === 0).map((e) => e.dataset.listing));
            assert.deepEqual(stops, ['postorder', 'inorder']);
            const focused = () => page.evaluate(() => {
                const e = document.activeElement;
                return {
                    text: e.textContent, listing: e.dataset.listing, stop: e.tabIndex === 0,
                    marked: [...document.querySelectorAll('#tree [data-linked]')].map((g) => g.dataset.node).join() === e.dataset.node,
                };
            });
            for (const listing of ['postorder', 'inorder']) {
                const entries = listingEntries(report, listing);
                await page.focus(`#report [data-listing="${listing}"]`);
                for (let k = 1; k < entries.length; k++) {
                    await page.press('ArrowRight');
                    assert.deepEqual(await focused(), { text: entries[k], listing, stop: true, marked: true }, `${listing}: entry ${k}`);
                }
                await page.press('ArrowRight');
                assert.equal((await focused()).text, entries[entries.length - 1], `${listing}: past the end`);
                await page.press('Home');
                assert.deepEqual(await focused(), { text: entries[0], listing, stop: true, marked: true }, `${listing}: Home`);
                await page.press('ArrowLeft', 'End', 'ArrowUp');
                assert.equal((await focused()).text, entries[entries.length - 2], `${listing}: End, then back one`);
                assert.equal(await page.evaluate((l) => document.querySelectorAll(`#report [data-listing="${l}"][tabindex="0"]`).length, listing), 1);
            }
        });

        pageTest('clicking a statement selects its words', async (page) => {
            await typeProgram(page, 'BEGIN\n  LOOP n\n    OP 1\n  END\n  OP 2.5\nEND\n');
            await page.click('#tree g.tree-loop');
            assert.equal(await selectedText(page), 'LOOP n\n    OP 1\n  END');
            // with the keyboard: the statement focused, then Enter
            await page.focus('#tree g.tree-op', 1);
            await page.press('Enter');
            assert.equal(await selectedText(page), 'OP 2.5');
        });

        pageTest('every program chosen as a file gives the native bytes in the download', async (page) => {
            for (const p of programs) {
                await runAndWait(page, () => page.setFile('#file', p.path));
                assert.equal(await page.attribute('#report', 'data-status'), String(p.status), p.name);
                assert.ok((await linkedBytes(page)).equals(p.output), p.name);
            }
            // a file too large for the editor runs as a file, its size said
            const flat = join(work, 'flat-3MB.loop');
            writeFileSync(flat, `BEGIN\n${'OP 1\n'.repeat(600000)}END\n`);
            await runAndWait(page, () => page.setFile('#file', flat));
            assert.match(await page.text('#status'), /^flat-3MB\.loop \(3 MB\): analysed in \d+ ms$/);
            assert.ok((await linkedBytes(page)).equals(native(readFileSync(flat)).stdout));
        });

        const big = join(work, 'big.loop');
        writeFileSync(big, `BEGIN\n${'OP 1\nLOOP 3 OP 2 END\n'.repeat(40000)}END\n`);
        const bigOutput = native(readFileSync(big)).stdout;

        pageTest('a large report: the first MiB shown, the whole behind the link, the top of the tree drawn', async (page) => {
            assert.ok(bigOutput.length > 1 << 20);
            await runAndWait(page, () => page.setFile('#file', big));
            assert.equal((await page.text('#report')).length, 1 << 20);
            assert.match(await page.text('#report-note'), /first 1 MiB/);
            assert.ok((await linkedBytes(page)).equals(bigOutput));
            assert.equal(await page.count('#tree [data-node]'), 2000);
            const entries = listingEntries(bigOutput.toString('utf8'), 'postorder').length;
            assert.match(await page.text('#tree'), new RegExp(`${(entries - 2000).toLocaleString('en')} more nodes are not drawn`));
        });

        pageTest('a large report downloads whole when its link is clicked', async (page) => {
            await runAndWait(page, () => page.setFile('#file', big));
            const folder = mkdtempSync(join(work, 'download-'));
            await page.download('#download', folder);
            assert.ok(readFileSync(join(folder, 'loopcost-report.txt')).equals(bigOutput));
        }, { needs: 'download' });

        pageTest('markup in a program is text, typed in or opened from a link', async (page) => {
            const assertText = async (on) => {
                assert.equal(await programText(on), MARKUP);
                assert.equal(await on.text('#report'), native(MARKUP).stdout.toString());
                assert.equal(await on.count('img'), 0);
                assert.deepEqual(await on.problems(), []);
            };
            await typeProgram(page, MARKUP);
            await assertText(page);
            const other = await browserOf().open(`${pageUrl}#program=${encodeURIComponent(MARKUP)}`);
            try {
                await other.waitForSelector('#report[data-state=done]');
                await assertText(other);
            } finally {
                await other.close();
            }
        });

        pageTest('a shared link opens its program; a reload keeps what was typed', async (page) => {
            const text = 'BEGIN LOOP n OP 7 END END';
            await typeProgram(page, text);
            const link = await page.waitFor(() => location.hash.startsWith('#z=') && location.href);
            const other = await browserOf().open(link);
            try {
                await other.waitForSelector('#report[data-state=done]');
                assert.equal(await programText(other), text);
                assert.equal(await other.text('#report'), native(text).stdout.toString());
            } finally {
                await other.close();
            }
            await page.goto(pageUrl);
            await page.waitForSelector('#report[data-state=done]');
            assert.equal(await programText(page), text, 'the storage kept it');
        });

        pageTest('a link past what a link holds is not read: the page says so, and keeps it said and its program', async (page) => {
            // 16 MB of zeros, deflated to a few kilobytes; and a plain link
            // of 40,000 characters
            const zeros = deflateRawSync(Buffer.alloc(16 << 20)).toString('base64url');
            const nested = example('nested.loop');
            const tooLarge = /^The link is too large: a link holds a program of at most 32 K characters\. The page keeps the program it had\./;
            for (const hash of [`#z=${zeros}`, `#program=${'A'.repeat(40000)}`]) {
                const other = await browserOf().open(`${pageUrl}${hash}`);
                try {
                    await other.waitForSelector('#report[data-state=done]');
                    assert.equal(await programText(other), nested.text, hash.slice(0, 12));
                    // said, and still said after the run's verdict
                    assert.match(await other.text('#status'), new RegExp(`${tooLarge.source} analysed in \\d+ ms$`), hash.slice(0, 12));
                } finally {
                    await other.close();
                }
            }
            // a link changed on an open page
            await page.evaluate((hash) => { location.hash = hash; }, `z=${zeros}`);
            await page.waitFor((said) => new RegExp(said).test(document.getElementById('status').textContent), tooLarge.source);
            assert.equal(await programText(page), nested.text);
        });

        pageTest('choosing an example is one edit that Ctrl+Z takes back; the arrow keys only move through the menu', async (page) => {
            const mine = 'BEGIN OP 42 END';
            await typeProgram(page, mine);
            await runAndWait(page, () => page.select('#examples', 'list-sum.loop'));
            assert.equal(await programText(page), example('list-sum.loop').text);
            await runAndWait(page, async () => {
                await page.focus(EDITOR);
                await page.press('Control+z', 'Control+Enter');
            });
            assert.equal(await programText(page), mine);
            // reset brings the example back after edits
            await runAndWait(page, () => page.click('#reset-example'));
            assert.equal(await programText(page), example('list-sum.loop').text);
            // the arrow keys on the menu load nothing until Enter
            await typeProgram(page, mine);
            await page.focus('#examples');
            await page.press('ArrowDown');
            await sleep(400);
            assert.equal(await programText(page), mine);
            await runAndWait(page, () => page.press('Enter'));
            assert.notEqual(await programText(page), mine);
        });

        pageTest('the page interface sets the program, reads it and its selection', async (page) => {
            const text = 'BEGIN LOOP n OP 1 END END';
            await runAndWait(page, () => page.evaluate((t) => window.loopcost.setProgram(t), text));
            assert.equal(await programText(page), text);
            assert.equal(await page.text('#report'), native(text).stdout.toString());
            await placeCursor(page, 6);
            await page.press(...Array(6).fill('Shift+ArrowRight'));
            assert.deepEqual(await page.evaluate(() => window.loopcost.selection()), { from: 6, to: 12 });
            // a long program goes in whole, and gives the command's bytes
            const long = `BEGIN\n${'OP 1\nLOOP n OP 2.5 END\n'.repeat(46000)}END\n`;
            assert.ok(long.length > 1e6);
            await runAndWait(page, () => page.evaluate((t) => window.loopcost.setProgram(t), long));
            assert.equal(await programText(page), long);
            assert.ok((await linkedBytes(page)).equals(native(long).stdout));
        });

        pageTest('a long run can be cancelled', async (page) => {
            const long = join(work, 'long.loop');
            writeFileSync(long, `BEGIN\n${'OP 1\n'.repeat(3000000)}END\n`);
            await runAndWait(page, () => page.setFile('#file', long), 'running');
            await page.click('#cancel');
            await page.waitForSelector('#report[data-state=cancelled]');
            await typeProgram(page, 'BEGIN OP 1 END');
            assert.equal(await page.attribute('#report', 'data-status'), '0');
        });

        for (const [name, change, said] of FAILURES) {
            test(`${name} is said, the run ends as failed, and the next edit tries again`, async () => {
                const page = await browserOf().open(pageWith(name.replace(/\W+/g, '-'), change));
                try {
                    await page.waitForSelector('#report[data-state=failed]');
                    assert.match(await page.text('#status'), said);
                    assert.equal(await page.attribute('#report', 'data-status'), null);
                    assert.equal(await page.text('#report'), '');
                    await runAndWait(page, async () => {
                        await page.paste(EDITOR, 'BEGIN OP 1 END');
                        await page.press('Control+Enter');
                    }, 'failed');
                    assert.match(await page.text('#status'), said);
                    // (an engine may log the failure itself as an error)
                    assert.deepEqual((await page.problems()).filter((p) => p.startsWith('policy')), []);
                } finally {
                    await page.close();
                }
            });
        }

        pageTest('the gutter tells the sum: beside an operation what it adds, beside a loop its count, each seen whole', async (page) => {
            // a line of several statements, and long costs
            const oneLine = { name: 'one line', text: 'BEGIN OP 1 OP 2 LOOP n OP 3 END END' };
            for (const p of [...examples, ...generated, oneLine]) {
                await page.evaluate(() => performance.clearMarks('costs-shown'));
                await typeProgram(page, p.text);
                const markers = await costMarkers(page);
                const statements = statementsOf(p.text);
                assert.equal(Object.keys(markers).length, statements.length, `${p.name}: a marker a statement, each seen`);
                for (const st of statements) {
                    const words = p.text.slice(st.from, st.to);
                    const cost = nativeCost(`BEGIN ${words} END`);
                    const said = `${p.name}: the statement at ${st.from}, ${words.split('\n')[0]}`;
                    if (st.kind === 'op') {
                        const adds = nativeCost(addsProgram(p.text, st));
                        assert.deepEqual(markers[st.from], { cost, adds, text: adds }, said);
                    } else {
                        const { text, ...rest } = markers[st.from];
                        assert.deepEqual(rest, { cost, times: st.count }, said);
                        assert.match(text, new RegExp(`^× ${st.count.replace(/[.+]/g, '\\$&')}(, listed as \\d+)?$`), said);
                    }
                }
            }
            // the tooltip: a counted loop's count as written, and what it
            // multiplies, above the statement's line, covering none of it
            await page.evaluate(() => performance.clearMarks('costs-shown'));
            await typeProgram(page, example('fractional-count.loop').text);
            await costMarkers(page);
            await page.hover('#program .lc-cost', 0);
            await page.waitForSelector('.lc-cost-tip');
            assert.match(await page.text('.lc-cost-tip'), /Its body costs .*Times 2\.5, the count as written: the loop costs .*\(LOOP-Stmt2 3\)/s);
            const [tip, line] = await page.evaluate(() => {
                const marker = document.querySelector('#program .lc-cost');
                const box = (e) => { const b = e.getBoundingClientRect(); return { top: b.top, bottom: b.bottom }; };
                return [box(document.querySelector('.lc-cost-tip')), box(marker.closest('.cm-gutterElement'))];
            });
            assert.ok(tip.bottom <= line.top + 0.5 || tip.top >= line.bottom - 0.5, `the tooltip (${tip.top}-${tip.bottom}) covers its line (${line.top}-${line.bottom})`);
            await page.press('Escape');
            await page.waitFor(() => document.querySelector('.lc-cost-tip') === null);
        });

        pageTest('the gutter keeps its width while a run\'s costs come, so that the text does not move sideways; once they are in, it takes theirs', async (page) => {
            // the widest line far below the lines in view, whose costs come first
            const wide = 'LOOP n OP 1 OP 2 OP 3 END\n';
            const text = `BEGIN\n${'OP 1\n'.repeat(300)}${wide}END\n`;
            await typeProgram(page, text);
            await costMarkers(page);
            const width = () => page.evaluate(() => document.querySelector('#program .lc-cost-gutter').offsetWidth);
            const before = await width();
            // every width the gutter takes while the next run's costs come
            await page.evaluate(() => {
                const gutter = document.querySelector('#program .lc-cost-gutter');
                window.gutterWidths = [];
                window.gutterWatch = new MutationObserver(() => window.gutterWidths.push(gutter.offsetWidth));
                window.gutterWatch.observe(gutter, { childList: true, subtree: true, characterData: true, attributes: true });
            });
            await page.evaluate(() => performance.clearMarks('costs-shown'));
            await placeCursor(page, text.indexOf('OP 1') + 'OP 1'.length);
            await runAndWait(page, () => page.press('Backspace', '7'));
            await page.waitFor(() => performance.getEntriesByName('costs-shown').length > 0);
            const widths = await page.evaluate(() => {
                window.gutterWatch.disconnect();
                return window.gutterWidths;
            });
            assert.ok(widths.length > 0, 'the gutter was drawn again');
            assert.deepEqual(widths.filter((w) => w !== before), [], `the gutter stays ${before} px wide`);
            // the widest line gone: the gutter narrows to the costs that are left
            await page.evaluate(() => performance.clearMarks('costs-shown'));
            await typeProgram(page, text.replace(wide, ''));
            await page.waitFor(() => performance.getEntriesByName('costs-shown').length > 0);
            const after = await width();
            assert.ok(after < before, `the gutter narrowed from ${before} px, to ${after} px`);
        });

        pageTest('the sum by operation: one row an operation, its figure the command\'s on what it adds, under its printed term', async (page) => {
            for (const p of [...examples, ...generated.filter((q) => isTypable(q.bytes))]) {
                await page.evaluate(() => performance.clearMarks('costs-shown'));
                await typeProgram(page, p.text);
                await page.waitFor(() => performance.getEntriesByName('costs-shown').length > 0);
                const rows = await page.evaluate(() => [...document.querySelectorAll('#why [data-adds][data-node]')].map((row) => ({
                    from: Number(row.dataset.from), adds: row.dataset.adds, text: row.textContent,
                    term: row.closest('ul').previousElementSibling.textContent,
                })));
                const ops = statementsOf(p.text).filter((st) => st.kind === 'op');
                assert.equal(rows.length, ops.length, `${p.name}: a row an operation`);
                const line = nativeCost(p.bytes).split(' + ');
                for (const st of ops) {
                    const row = rows.find((r) => r.from === st.from);
                    const adds = nativeCost(addsProgram(p.text, st));
                    const said = `${p.name}: the operation at ${st.from}`;
                    assert.equal(row.adds, adds, said);
                    assert.ok(row.text.endsWith(`= ${adds}`), `${said}: ${row.text}`);
                    // each loop around it named with its count, outermost first
                    assert.deepEqual([...row.text.matchAll(/ × (\S+) \(LOOP/g)].map((m) => m[1]), st.parents.map((l) => l.count), said);
                    // under the printed term of its power of n
                    const power = st.parents.filter((l) => l.count === 'n').length;
                    const term = line.find((t) => (power === 0 ? !t.includes('n^') : t.endsWith(`n^${power}`)));
                    const name = power === 0 ? 'constant' : `n^${power}`;
                    assert.equal(row.term, term === undefined || term === '0.00' ? `${name}: not in the total` : `${name}: ${term}`, said);
                }
            }
        });

        pageTest('figures that cancel or overflow are warned of at their operations; the growth line says the cost overflowed', async (page) => {
            const cases = [
                ['BEGIN\nLOOP n OP 1 END\nLOOP n OP -1 END\nEND', 'cancel', /The n\^1 figures cancel: they add up to 0\.00, so the total has no n\^1 term\./, /constant/,
                    /Line 2: OP 1 adds n\^1\. The n\^1 figures cancel.*\nWarning: Line 3: OP -1 adds -1\.00 \* n\^1\. The n\^1 figures cancel/],
                ['BEGIN\nLOOP 10 OP 1e38 END\nOP 1\nEND', 'overflow', /The constant figures overflowed single precision/, /^The cost overflowed single precision \(inf\)/,
                    /^Warning: Line 2: OP 1e38 adds inf\. The constant figures overflowed/],
            ];
            for (const [text, kind, note, growth, warned] of cases) {
                await page.evaluate(() => performance.clearMarks('costs-shown'));
                await typeProgram(page, text);
                await page.waitFor(() => performance.getEntriesByName('costs-shown').length > 0);
                await page.waitForSelector(`#why .why-note[data-kind="${kind}"]`);
                assert.match(await page.text(`#why .why-note[data-kind="${kind}"]`), note);
                assert.match(await page.text('#explain'), warned);
                assert.match(await page.text('#growth'), growth);
                // underlined at the operations whose figures they are
                const ops = statementsOf(text).filter((st) => st.kind === 'op' && (kind === 'cancel' || st.parents.length > 0));
                await page.waitForSelector('#program .cm-lintRange-warning');
                // (the text under each underline: a word warned of twice is
                // drawn in parts)
                const covered = (ranges) => [...new Set(ranges.flatMap(([from, to]) => Array.from({ length: to - from }, (_, i) => from + i)))].sort((a, b) => a - b);
                assert.deepEqual(covered(await rangesOf(page, '.cm-lintRange-warning')), covered(ops.map((st) => [st.from, st.to])), text);
            }
        });

        // The run at a small n, read off the page: each operation's runs and
        // each loop's iteration beside it, and the costs said.
        const execShown = (page) => page.evaluate(() => ({
            runs: Object.fromEntries([...document.querySelectorAll('#program .lc-cost[data-runs]')].map((m) => [m.dataset.from, m.dataset.runs])),
            iterations: Object.fromEntries([...document.querySelectorAll('#program .lc-cost[data-times]')].map((m) => [m.dataset.from, m.dataset.iteration ?? null])),
            said: document.getElementById('exec-said').textContent,
            cost: document.getElementById('exec-cost').textContent,
        }));
        const setN = (page, n) => page.evaluate((value) => {
            const field = document.getElementById('exec-n');
            field.value = value;
            field.dispatchEvent(new Event('input', { bubbles: true }));
        }, String(n));

        pageTest('a run at n = 0 to 3 ends with each operation run the product of its loops\' counts, and the command\'s line for the program at that n', async (page) => {
            const whole = examples.filter((p) => statementsOf(p.text).every((st) => st.kind !== 'loop' || st.count === 'n' || /^\d+$/.test(st.count)));
            assert.ok(whole.length >= 4);
            for (const p of whole) {
                await page.evaluate(() => performance.clearMarks('costs-shown'));
                await typeProgram(page, p.text);
                await page.waitFor(() => performance.getEntriesByName('costs-shown').length > 0);
                const ops = statementsOf(p.text).filter((st) => st.kind === 'op');
                for (let n = 0; n <= 3; n++) {
                    await setN(page, n);
                    await page.click('#exec-last');
                    await page.waitFor(() => document.getElementById('exec-total').textContent !== '');
                    const { runs } = await execShown(page);
                    assert.deepEqual(runs, Object.fromEntries(ops.map((st) => [String(st.from), String(runsAt(st, n))])), `${p.name} at n = ${n}`);
                    assert.equal(await page.text('#exec-total'), `Cost at n = ${n}: ${nativeCost(givenN(p.text, n))}`, `${p.name} at n = ${n}`);
                }
            }
            // a step back undoes a step, all the way from the end
            await typeProgram(page, example('nested.loop').text);
            await setN(page, 2);
            await page.click('#exec-last');
            const max = Number(await page.attribute('#exec-step', 'max'));
            assert.equal(max, 18, 'nested.loop at n = 2: 2 entries of each loop over n, 4 and 2 runs, a loop of 3 entered 3 times and its 3 runs');
            const seen = [];
            await page.click('#exec-first');
            for (let k = 0; k <= max; k++) {
                seen.push(await execShown(page));
                await page.click('#exec-next');
            }
            for (let k = max; k > 0; k--) {
                await page.click('#exec-back');
                const { runs, iterations, said } = await execShown(page);
                assert.deepEqual({ runs, iterations, said }, { runs: seen[k - 1].runs, iterations: seen[k - 1].iterations, said: seen[k - 1].said }, `back to step ${k - 1}`);
            }
            assert.match(seen[3].said, /^step 3 of 18: OP 1 \(line 4\) runs, its 1st run\.$/);
            assert.equal(seen[3].iterations['8'], '1', 'the outer loop in its first iteration');
            // what the runs so far cost, as the analyser says
            for (let k = 0; k < 3; k++)
                await page.click('#exec-next');
            await page.waitFor(() => document.getElementById('exec-cost').textContent === 'Cost so far: 1.00, the runs times the costs (1 × OP 1).');
            // a count that is not whole cannot be run, and says so
            await typeProgram(page, example('fractional-count.loop').text);
            assert.match(await page.text('#exec-note'), /LOOP 2\.5 cannot be run: a loop cannot run 2\.5 times; its body's cost is multiplied by 2\.5.* Instead, each operation's cost times the counts of the loops around it: OP 2 \(line 3\) × 2\.5; OP 0\.25 \(line 4\) × 2\.5\./);
            assert.equal(await page.evaluate(() => document.getElementById('exec-next').disabled && document.getElementById('exec-last').disabled), true);
            // a run of more steps than are stepped through goes to its end
            await typeProgram(page, example('nested.loop').text);
            await setN(page, 500);
            // each of 500 outer iterations: its entry, 500 entries and runs
            // inside, one run of OP 4; then the loop of 3's entries and runs
            assert.match(await page.text('#exec-note'), new RegExp(`${(500 * (1 + 500 * 2 + 1) + 3 * 2).toLocaleString('en')} steps, too many to step through`));
            await page.click('#exec-last');
            await page.waitFor(() => document.getElementById('exec-total').textContent !== '');
            assert.equal(await page.text('#exec-total'), `Cost at n = 500: ${nativeCost(givenN(example('nested.loop').text, 500))}`);
            assert.equal((await execShown(page)).runs['32'], '250000');
        });

        pageTest('at 1280 x 800 the editor, the tree and both players\' controls are on screen together; every example\'s tree opens whole in both shapes', async (page) => {
            for (const p of examples) {
                for (const binary of [false, true]) {
                    await page.setChecked('#tree-binary', binary);
                    await typeProgram(page, p.text);
                    await assertTreeFits(page, `${p.name}${binary ? ' (binary)' : ''}`);
                    const size = await page.evaluate(() => document.querySelector('#tree text').getBoundingClientRect().height);
                    assert.ok(size >= 9, `${p.name}: labels ${size} px high`);
                }
            }
            await page.setChecked('#tree-binary', false);
            await typeProgram(page, example('nested.loop').text);
            await page.evaluate(() => window.scrollTo(0, 0));
            const off = await page.evaluate(() => ['#program .cm-editor', '#tree', '#exec .controls', '#walk .controls', '#walk .controls + .controls']
                .filter((sel) => {
                    const b = document.querySelector(sel).getBoundingClientRect();
                    return b.top < 0 || b.bottom > window.innerHeight || b.left < 0 || b.right > window.innerWidth;
                }));
            assert.deepEqual(off, [], 'off the screen');
        }, { width: 1280, height: 800 });

        // Puts an answer in the open exercise's box and checks it.
        const answerWith = async (page, text) => {
            await page.evaluate((t) => {
                document.getElementById('answer').value = t;
            }, text);
            await page.click('#check');
        };
        const shown = (page, selector) => page.evaluate((sel) => {
            const element = document.querySelector(sel);
            return element !== null && element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
        }, selector);

        pageTest('the exercises: a cost one hides its answer, judges what a person writes term by term, and a wrong answer\'s hint marks its operations', async (page) => {
            const listed = await page.evaluate(() => [...document.querySelectorAll('#exercises [data-exercise]')].map((e) => ({
                id: e.dataset.exercise, kind: e.dataset.kind, solved: e.dataset.solved, target: e.dataset.target ?? null,
            })));
            assert.deepEqual(listed, EXERCISES.map((e) => ({ id: e.id, kind: e.kind, solved: 'false', target: e.kind === 'program' ? e.target : null })));
            const exercise = EXERCISES.find((e) => e.id === 'the-example');
            await page.evaluate(() => performance.clearMarks('costs-shown'));
            await runAndWait(page, () => page.click('[data-exercise="the-example"]'));
            assert.equal(await programText(page), exercise.program);
            for (const hidden of ['#report', '#why .why-body', '#plot', '#growth', '#program .lc-cost'])
                assert.equal(await shown(page, hidden), false, `${hidden} hidden`);
            await page.waitFor(() => performance.getEntriesByName('costs-shown').length > 0);
            // a wrong answer: which terms differ, without the right figure;
            // then, each asked for, the statements that make the first that
            // differs, marked in every view, and one row's arithmetic
            await answerWith(page, 'n^2 + 3n + 6');
            const verdict = () => page.evaluate(() => [document.getElementById('exercise').dataset.verdict, document.getElementById('exercise').dataset.hintStep]);
            assert.deepEqual(await verdict(), ['wrong', '0']);
            assert.equal(await page.text('#hint'), 'Not yet: try again, or ask for a hint.\nn^2: right. n^1: yours differs. The constant: right.');
            assert.doesNotMatch(await page.text('#hint'), /4\.00/, 'not the right figure yet');
            assert.deepEqual(await rangesOf(page, '.lc-linked'), [], 'nothing marked before the hint');
            await page.click('#hint-more');
            assert.deepEqual(await verdict(), ['wrong', '1']);
            assert.match(await page.text('#hint'), /\nn\^1 comes from OP 4 \(line 6\), inside one loop over n\.$/);
            const op4 = statementsOf(exercise.program).find((st) => exercise.program.slice(st.from, st.to) === 'OP 4');
            assert.deepEqual(await rangesOf(page, '.lc-linked'), [[op4.from, op4.to]]);
            assert.equal(await page.count('#tree [data-term-lit]'), 1, 'its node in the tree');
            await page.click('#hint-more');
            assert.deepEqual(await verdict(), ['wrong', '2']);
            assert.match(await page.text('#hint'), /\nOP 4 \(line 6\) × n \(LOOP n, line 2\) = 4\.00 \* n\^1\.$/);
            assert.equal(await shown(page, '#hint-more'), false, 'no hint after the last');
            assert.match(await page.text('[data-exercise="the-example"]'), /\(1 try\)$/);
            // what a person might write, right and wrong
            for (const [written, said] of [
                ['n^2 + 4n', /^Not yet: try again, or ask for a hint\.\nn\^2: right\. n\^1: right\. The constant: yours has none; the program has one\.$/],
                ['n^3 + n^2 + 4n + 6', /\nn\^3: yours has one; the program has none\./],
                ['2 n plus 6', /^That does not read as a polynomial in n, from "p" \(character 5\)/],
                ['n*n + 2*2n + 6', /^Right: the analyser prints Time complexity: n\^2 \+ 4\.00 \* n\^1 \+ 6\.00\.$/],
                ['4·n + n² + 6', /^Right: the analyser prints Time complexity: n\^2 \+ 4\.00 \* n\^1 \+ 6\.00\.$/],
            ]) {
                await answerWith(page, written);
                assert.match(await page.text('#hint'), said, written);
            }
            assert.equal(await page.attribute('[data-exercise="the-example"]', 'data-solved'), 'true');
            // a program exercise: solved when the analyser's line is the target
            await runAndWait(page, () => page.click('[data-exercise="write-3n2"]'));
            assert.equal(await shown(page, '#answer'), false, 'the editor is the answer box');
            await runAndWait(page, () => page.evaluate(() => window.loopcost.setProgram('BEGIN LOOP n LOOP n OP 2 END END END')));
            await page.click('#check');
            assert.match(await page.text('#hint'), /^Your program costs 2\.00 \* n\^2; the target is 3\.00 \* n\^2\./);
            assert.equal(await page.attribute('#exercise', 'data-verdict'), 'wrong');
            // the verdict follows the program as it changes, with no Check
            await runAndWait(page, () => page.evaluate(() => window.loopcost.setProgram('BEGIN LOOP n LOOP 3 LOOP n OP 1 END END END END')));
            assert.equal(await page.attribute('[data-exercise="write-3n2"]', 'data-solved'), 'true');
            assert.equal(await page.text('#hint'), 'Solved: your program costs 3.00 * n^2.');
            assert.equal(await page.attribute('#exercise', 'data-verdict'), 'right');
            // shown, not solved
            await runAndWait(page, () => page.click('[data-exercise="negative"]'));
            await page.click('#exercise-reveal');
            assert.match(await page.text('#hint'), /^The answer: Time complexity: 3\.00\.\nA loop cannot really run −2 times/);
            assert.equal(await shown(page, '#report'), true, 'the report shown with the answer');
            assert.equal(await page.attribute('[data-exercise="negative"]', 'data-solved'), 'false');
            assert.match(await page.text('[data-exercise="negative"]'), /\(answer seen\)$/);
            // kept over a reload; a link opens an exercise
            await page.goto(pageUrl);
            await page.waitForSelector('#report[data-state=done]');
            assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#exercises [data-solved="true"]')].map((e) => e.dataset.exercise)), ['the-example', 'write-3n2']);
            await page.goto(`${pageUrl}#exercise=counted`);
            await page.waitForSelector('#report[data-state=done]');
            assert.match(await page.text('#exercise-question'), /^A counted loop: what does this program cost\?/);
            assert.equal(await programText(page), EXERCISES.find((e) => e.id === 'counted').program);
            assert.equal(await shown(page, '#report'), false);
            // a program of one's own, asked about by a link: judged by the
            // analyser's line for it
            const own = 'BEGIN\n  LOOP 7\n    LOOP n\n      OP 0.5\n    END\n  END\nEND\n';
            await page.goto(`${pageUrl}#ask=${deflateRawSync(Buffer.from(own)).toString('base64url')}`);
            await page.waitForSelector('#report[data-state=done]');
            assert.equal(await programText(page), own);
            assert.match(await page.text('#exercise-question'), /what does this program cost\?/);
            await answerWith(page, '3.5n');
            assert.equal(await page.text('#hint'), `Right: the analyser prints Time complexity: ${nativeCost(own)}.`);
            // an example chosen closes the exercise, and shows what it hid
            await runAndWait(page, () => page.click('[data-exercise="nested"]'));
            assert.equal(await shown(page, '#report'), false);
            await runAndWait(page, () => page.select('#examples', 'nested.loop'));
            assert.equal(await shown(page, '#exercise'), false, 'the exercise closed');
            assert.equal(await shown(page, '#report'), true, 'the report shown');
        });

        // A wrong answer's hints, a step at a time: the statements that the
        // second points at (the words of each, from the program's own
        // words) marked in the editor and the tree, and the third one's
        // arithmetic, with the analyser's figure.
        const HINTED = [
            ['the-example', 'n^2 + 3n + 6', ['OP 4'], /^OP 4 \(line 6\) × n \(LOOP n, line 2\) = 4\.00 \* n\^1\.$/],
            ['three-deep', 'n^3 + 5n^2', ['OP 5'], /^OP 5 \(line 8\) × n \(LOOP n, line 2\) = 5\.00 \* n\^1\.$/],
            ['counted', '4*2', ['OP 2.5'], /^OP 2\.5 \(line 3\) × 4 \(LOOP 4, line 2\) = 10\.00\.$/],
        ];
        pageTest('a wrong answer\'s hints come a step at a time, each asked for: which terms differ, the statements that make one, one of them worked out', async (page) => {
            for (const [id, answer, pointed, worked] of HINTED) {
                const exercise = EXERCISES.find((e) => e.id === id);
                await page.evaluate(() => performance.clearMarks('costs-shown'));
                await runAndWait(page, () => page.click(`[data-exercise="${id}"]`));
                await page.waitFor(() => performance.getEntriesByName('costs-shown').length > 0);
                await answerWith(page, answer);
                const step = () => page.evaluate(() => [document.getElementById('exercise').dataset.verdict, document.getElementById('exercise').dataset.hintStep]);
                assert.deepEqual(await step(), ['wrong', '0'], id);
                assert.deepEqual(await rangesOf(page, '.lc-linked'), [], `${id}: nothing marked before a hint is asked for`);
                await page.click('#hint-more');
                assert.deepEqual(await step(), ['wrong', '1'], id);
                const spans = statementsOf(exercise.program).filter((st) => pointed.includes(exercise.program.slice(st.from, st.to)));
                assert.deepEqual(await rangesOf(page, '.lc-linked'), spans.map((st) => [st.from, st.to]), `${id}: the statements pointed at`);
                assert.equal(await page.count('#tree [data-term-lit]'), spans.length, `${id}: their nodes in the tree`);
                await page.click('#hint-more');
                assert.deepEqual(await step(), ['wrong', '2'], id);
                assert.match((await page.text('#hint')).split('\n').pop(), worked, id);
                assert.equal(await shown(page, '#report'), false, `${id}: the answer still hidden`);
            }
        });

        pageTest('every exercise is right: its shown answer is the analyser\'s line for its program, its solution solves it', async (page) => {
            for (const exercise of EXERCISES) {
                await runAndWait(page, () => page.click(`[data-exercise="${exercise.id}"]`));
                if (exercise.kind === 'cost') {
                    await page.click('#exercise-reveal');
                    assert.equal((await page.text('#report')).split('\n')[0], `Time complexity: ${exercise.answer}`, exercise.id);
                    assert.equal((await page.text('#hint')).split('\n')[0], `The answer: Time complexity: ${exercise.answer}.`, exercise.id);
                } else {
                    await runAndWait(page, () => page.evaluate((t) => window.loopcost.setProgram(t), exercise.solution));
                    assert.equal(await page.attribute(`[data-exercise="${exercise.id}"]`, 'data-solved'), 'true', exercise.id);
                }
            }
        });

        pageTest('a program exercise opened from the keyboard keeps the focus on its button, which says it is open', async (page) => {
            const exercise = EXERCISES.find((e) => e.kind === 'program');
            await page.focus(`[data-exercise="${exercise.id}"]`);
            await runAndWait(page, () => page.press('Enter'));
            const focused = () => page.evaluate(() => {
                const e = document.activeElement;
                return { id: e.dataset.exercise ?? e.id ?? e.tagName, current: e.getAttribute('aria-current') };
            });
            assert.deepEqual(await focused(), { id: exercise.id, current: 'true' });
            // solved: the same button, its standing said
            await runAndWait(page, () => page.evaluate((t) => window.loopcost.setProgram(t), exercise.solution));
            await page.focus(`[data-exercise="${exercise.id}"]`);
            assert.match(await page.text(`[data-exercise="${exercise.id}"]`), /\(solved\)$/);
            await page.press('Tab', 'Shift+Tab');
            assert.deepEqual(await focused(), { id: exercise.id, current: 'true' }, 'the same button, a Tab away and back');
        });

        pageTest('while the text does not parse, the views keep the last program that parsed, and nothing moves', async (page) => {
            const nested = example('nested.loop');
            await typeProgram(page, nested.text);
            await costMarkers(page);
            const place = () => page.evaluate(() => ['walk-heading', 'plot-heading', 'tree'].map((id) => document.getElementById(id).getBoundingClientRect().top + window.scrollY));
            const before = await place();
            const tree = await page.text('#tree');
            // a loop that is not closed yet, typed in the middle
            const at = nested.text.indexOf('OP 4');
            await placeCursor(page, at);
            // when the costs are first shown stale, after the first key
            await page.evaluate(() => {
                window.staleAfter = { key: null, shown: null };
                document.addEventListener('keydown', (event) => { window.staleAfter.key ??= event.timeStamp; }, { capture: true });
                const editor = document.querySelector('#program .cm-editor');
                new MutationObserver(() => {
                    if (editor.hasAttribute('data-costs-stale'))
                        window.staleAfter.shown ??= performance.now();
                }).observe(editor, { attributes: true, attributeFilter: ['data-costs-stale'] });
            });
            await runAndWait(page, () => page.type('LOOP 2 OP 1 '));
            assert.match(await page.text('#report'), /^Syntax error/);
            for (const id of ['tree', 'walk', 'plot']) {
                assert.equal(await page.attribute(`#${id}`, 'data-stale'), '', id);
                assert.match(await page.text(`#${id}`), /showing the last program that parsed/, id);
            }
            assert.equal((await page.text('#tree')).replace(/^Stale: [^.]*\./, ''), tree, 'the tree kept');
            const costsStruck = () => page.evaluate(() => [...document.querySelectorAll('#program .lc-cost')]
                .some((marker) => getComputedStyle(marker).textDecorationLine.includes('line-through')));
            await page.waitFor(() => document.querySelector('#program .cm-editor').hasAttribute('data-costs-stale'), null, 5000);
            assert.ok(await costsStruck(), 'the costs kept, struck through');
            const { key, shown } = await page.evaluate(() => window.staleAfter);
            assert.ok(shown - key >= 490, `struck through ${shown - key} ms after the first key, not at once`);
            assert.deepEqual(await seriousProblems(page), [], 'the stale costs still readable');
            assert.ok(await page.evaluate(() => document.querySelector('#program .cm-lintRange-error, #program .cm-lintPoint-error') !== null), 'the diagnostic marked');
            assert.deepEqual(await place(), before, 'nothing moved');
            // closed: the views show the new program
            await page.evaluate(() => performance.clearMarks('costs-shown'));
            await runAndWait(page, () => page.type('END '));
            assert.equal(await page.text('#report'), native((await programText(page))).stdout.toString());
            for (const id of ['tree', 'walk', 'plot'])
                assert.equal(await page.attribute(`#${id}`, 'data-stale'), null, id);
            await costMarkers(page);
            assert.equal(await costsStruck(), false, 'the new costs, not struck through');
        });

        pageTest('the costs\' runs are the text shown\'s: a file\'s report stops those of the editor', async (page) => {
            // a program whose costs take seconds
            await runAndWait(page, () => page.evaluate((t) => window.loopcost.setProgram(t), `BEGIN\n${'LOOP n OP 1 END\n'.repeat(3000)}END\n`));
            await page.waitFor(() => performance.getEntriesByName('sub-program-run').length > 0);
            const flat = join(work, 'flat-costs-3MB.loop');
            writeFileSync(flat, `BEGIN\n${'OP 1\n'.repeat(600000)}END\n`);
            await runAndWait(page, () => page.setFile('#file', flat));
            await sleep(200);
            const runs = () => page.evaluate(() => performance.getEntriesByName('sub-program-run').length);
            const after = await runs();
            await sleep(1000);
            assert.equal(await runs(), after, 'no sub-program ran after the file\'s report');
            assert.equal(await page.count('#program .lc-cost'), 0, 'no cost of the editor\'s text beside a file\'s report');
        });

        pageTest('the run at a small n is the program\'s: an edit or another example starts it again, with nothing left beside the program', async (page) => {
            await typeProgram(page, example('nested.loop').text);
            for (let k = 0; k < 4; k++)
                await page.click('#exec-next');
            assert.match(await page.text('#exec-said'), /^step 4 of 18/);
            assert.ok(await page.count('#program .lc-cost[data-runs]') > 0);
            // an edit that parses: the steps from the start, the runs gone
            await placeCursor(page, (await programText(page)).length);
            await runAndWait(page, () => page.type(' '));
            assert.match(await page.text('#exec-said'), /^step 0 of 18: nothing run yet\.$/);
            assert.equal(await page.count('#program .lc-cost[data-runs], #program .lc-cost[data-iteration]'), 0);
            assert.doesNotMatch(await page.text('#program .cm-gutters'), /ran|undefined| of /);
            // a syntax error: the run waits, and says nothing of old lines
            for (let k = 0; k < 3; k++)
                await page.click('#exec-next');
            await placeCursor(page, (await programText(page)).lastIndexOf('END'));
            await runAndWait(page, () => page.type('OP '));
            assert.match(await page.text('#report'), /^Syntax error/);
            assert.equal(await page.attribute('#exec', 'data-stale'), '');
            assert.equal(await page.text('#exec-said'), '');
            assert.equal(await page.text('#exec-cost'), '');
            assert.equal(await page.count('#program .lc-cost[data-runs]'), 0);
            // the stale note covers no heading: it takes no room at all
            const note = await page.evaluate(() => document.querySelector('#exec > .stale-note').getBoundingClientRect().width);
            assert.ok(note <= 1, `the stale note is ${note} px wide`);
        });

        pageTest('Play stops at the last step, and the arrow keys in the n box change n, not the step', async (page) => {
            await typeProgram(page, 'BEGIN LOOP n OP 1 END END');
            await page.select('#exec-speed', '200');
            await page.click('#exec-play');
            await page.waitFor(() => /^The end/.test(document.getElementById('exec-said').textContent));
            assert.equal(await page.attribute('#exec-play', 'aria-pressed'), 'false', 'stopped as the end is shown');
            assert.equal(await page.text('#exec-play'), 'Play');
            await page.click('#exec-first');
            await page.focus('#exec-n');
            await page.press('ArrowUp');
            assert.equal(await page.evaluate(() => document.getElementById('exec-n').value), '3');
            assert.match(await page.text('#exec-said'), /^step 0 of 6: nothing run yet\.$/, 'n = 3, no step taken');
            await page.press('ArrowRight');
            assert.match(await page.text('#exec-said'), /^step 0 of 6/, 'the arrow keys in the box are the box\'s');
        });

        pageTest('costs still to come of a program replaced are not shown as the new one\'s', async (page) => {
            // many statements, so that their costs come in many batches
            const first = `BEGIN\n${'OP 1\nLOOP 3 OP 2 END\n'.repeat(400)}END\n`;
            const second = `BEGIN\n${'OP 5\nLOOP 7 OP 9 END\n'.repeat(400)}END\n`;
            await page.evaluate(() => performance.clearMarks('costs-shown'));
            await page.evaluate((t) => window.loopcost.setProgram(t), first);
            await page.waitFor(() => performance.getEntriesByName('costs-visible').length > 0);
            await runAndWait(page, () => page.evaluate((t) => window.loopcost.setProgram(t), second));
            const markers = Object.values(await costMarkers(page));
            assert.ok(markers.length > 0);
            for (const m of markers)
                assert.ok(['5.00', '63.00', '× 7'].includes(m.adds ?? m.text), `a figure of the program before: ${JSON.stringify(m)}`);
        });

        pageTest('the tree is drawn again to fit when its panel narrows', async (page) => {
            await typeProgram(page, example('nested.loop').text);
            const fits = () => page.evaluate(() => {
                const panel = document.getElementById('tree').getBoundingClientRect().width;
                const drawing = document.querySelector('#tree .tree-drawing').getBoundingClientRect().width;
                return [panel, drawing];
            });
            const [wide] = await fits();
            await page.resize(375, 800);
            await page.waitFor((w) => Math.abs(document.getElementById('tree').getBoundingClientRect().width - w) > 10, wide);
            await page.waitFor(() => {
                const panel = document.getElementById('tree').getBoundingClientRect().width;
                return document.querySelector('#tree .tree-drawing').getBoundingClientRect().width <= panel + 1;
            });
            const [panel, drawing] = await fits();
            assert.ok(drawing <= panel + 1, `a ${drawing} px drawing in a ${panel} px panel`);
        }, { needs: 'narrow' });

        pageTest('a large tree displays the nodes near what its panel shows, none of those in view left out, and brings the statement at the cursor in', async (page) => {
            const text = `BEGIN\n${'OP 1\n'.repeat(400)}END\n`;
            const total = listingEntries(native(text).stdout.toString('utf8'), 'postorder').length;
            await runAndWait(page, () => page.evaluate((t) => window.loopcost.setProgram(t), text));
            await page.waitFor((n) => document.querySelectorAll('#tree [data-node]').length === n && !document.getElementById('tree').hasAttribute('data-stale'), total, 10000);
            // each node: displayed, and whether its box meets the panel's
            const nodes = () => page.evaluate(() => {
                const svg = document.querySelector('#tree svg').getBoundingClientRect();
                const drawing = document.querySelector('#tree .tree-drawing');
                const [, tx, ty, scale] = /translate\(([-\d.e]+),([-\d.e]+)\) scale\(([-\d.e]+)\)/.exec(drawing.getAttribute('transform')).map(Number);
                // (WebKit gives a box to an element whose group is not displayed)
                const displayed = (element) => element === drawing || (getComputedStyle(element).display !== 'none' && displayed(element.parentElement));
                return [...drawing.querySelectorAll('[data-node]')].map((g) => {
                    const r = g.querySelector('rect');
                    const x = svg.left + tx + r.x.baseVal.value * scale;
                    const y = svg.top + ty + r.y.baseVal.value * scale;
                    return {
                        id: g.dataset.node,
                        shown: displayed(g),
                        inView: x < svg.right && x + r.width.baseVal.value * scale > svg.left && y < svg.bottom && y + r.height.baseVal.value * scale > svg.top,
                        linked: g.hasAttribute('data-linked'),
                    };
                });
            });
            const check = async (what) => {
                const all = await nodes();
                assert.deepEqual(all.filter((n) => n.inView && !n.shown).map((n) => n.id), [], `${what}: nodes in view not displayed`);
                assert.ok(all.filter((n) => n.shown).length < total / 2, `${what}: ${all.filter((n) => n.shown).length} of ${total} nodes displayed`);
                return all;
            };
            await check('opened');
            // the last operation, at the cursor: marked in the tree, and brought in
            await page.focus(EDITOR);
            await page.press('Control+End', 'ArrowUp', 'ArrowUp');
            await page.waitFor(() => document.querySelector('#tree [data-linked]') !== null, null, 5000);
            const moved = await check('the cursor\'s statement brought in');
            const linked = moved.find((n) => n.linked);
            assert.ok(linked.shown && linked.inView, `node ${linked.id} displayed in view`);
        });

        pageTest('the player walks each listing step by step, the tree\'s states following', async (page) => {
            const states = () => page.evaluate(() => Object.fromEntries([...document.querySelectorAll('#tree [data-node]')].map((g) => [g.dataset.node, g.dataset.walk ?? ''])));
            const walkText = () => page.text('#walk-text');
            for (const p of examples) {
                const report = p.output.toString('utf8');
                await typeProgram(page, p.text);
                // the tree read off the program's words, its nodes labelled
                // by the report's inorder listing
                const { nodes, postorder, parent } = treeOf(p.text);
                const inorder = listingEntries(report, 'inorder');
                assert.deepEqual(nodes.map((n) => n.kind), inorder.map((e) => (e === 'Stmtlist' ? 'list' : e.startsWith('OP') ? 'op' : 'loop')), p.name);
                for (const listing of ['postorder', 'inorder']) {
                    await page.select('#walk-listing', listing);
                    const order = listing === 'postorder' ? postorder : nodes;
                    assert.equal(await page.attribute('#walk-step', 'max'), String(order.length), p.name);
                    await page.click('#walk-first');
                    let before = { text: await walkText(), states: await states() };
                    for (let k = 1; k <= order.length; k++) {
                        await page.click('#walk-next');
                        const now = { text: await walkText(), states: await states() };
                        assert.equal(now.text, listingPrefix(report, listing, k), `${p.name} ${listing}: step ${k}`);
                        // listed, current and path, as a walk of the tree says
                        const want = Object.fromEntries(nodes.map((node) => [String(node.id), '']));
                        order.slice(0, k - 1).forEach((node) => { want[node.id] = 'listed'; });
                        want[order[k - 1].id] = 'current';
                        for (let up = parent.get(order[k - 1]); up; up = parent.get(up))
                            if (want[up.id] === '')
                                want[up.id] = 'path';
                        assert.deepEqual(now.states, want, `${p.name} ${listing}: states at step ${k}`);
                        const label = inorder[order[k - 1].id].replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
                        assert.match(await page.text('#walk-said'), new RegExp(`^entry ${k} of ${order.length}: ${label}`));
                        // a step back undoes the step
                        await page.click('#walk-back');
                        assert.deepEqual({ text: await walkText(), states: await states() }, before, `${p.name} ${listing}: back from ${k}`);
                        await page.click('#walk-next');
                        before = now;
                    }
                    // the slider jumps
                    const middle = Math.floor(order.length / 2);
                    await page.evaluate((k) => {
                        const range = document.getElementById('walk-step');
                        range.value = String(k);
                        range.dispatchEvent(new Event('input', { bubbles: true }));
                    }, middle);
                    assert.equal(await walkText(), listingPrefix(report, listing, middle), `${p.name} ${listing}: slider to ${middle}`);
                    // the keys step when the player has the focus
                    await page.focus('#walk-next');
                    await page.press('ArrowLeft');
                    assert.equal(await walkText(), listingPrefix(report, listing, middle - 1), `${p.name} ${listing}: ArrowLeft`);
                }
            }
        });

        pageTest('predict: a wrong guess is marked and explained and tried again; the keyboard alone plays a whole listing', async (page) => {
            const nested = example('nested.loop');
            await typeProgram(page, nested.text);
            const { nodes, postorder } = treeOf(nested.text);
            await page.select('#walk-listing', 'postorder');
            await page.click('#walk-first');
            await page.setChecked('#walk-predict', true);
            const root = postorder[postorder.length - 1];
            await page.click(`#tree [data-node="${root.id}"]`);
            assert.equal(await page.attribute(`#tree [data-node="${root.id}"]`, 'data-walk'), 'wrong');
            assert.equal(await page.text('#walk-score'), "Not yet: postorder lists a node after everything below it, and this Stmtlist's statement is not listed yet. Try again. 0 of 1 right at the first try.");
            assert.match(await page.text('#walk-said'), /^step 0 of 12/, 'a wrong guess lists nothing');
            await page.click(`#tree [data-node="${postorder[0].id}"]`);
            assert.equal(await page.text('#walk-score'), 'Right. 0 of 1 right at the first try.');
            assert.notEqual(await page.attribute(`#tree [data-node="${root.id}"]`, 'data-walk'), 'wrong', 'the wrong mark goes at the next click');
            await page.click(`#tree [data-node="${postorder[0].id}"]`);
            assert.match(await page.text('#walk-score'), /^Not that one: this OP-Stmt 1\.00 is listed already\. Try again\. 0 of 2 right/);
            // inorder: a node after its left subtree
            await page.select('#walk-listing', 'inorder');
            await page.click(`#tree [data-node="${nodes[3].id}"]`);
            assert.match(await page.text('#walk-score'), /^Not yet: inorder lists a node after its left subtree, and this Stmtlist's statement is not listed yet\./);
            // the keyboard alone, in postorder: the arrow keys move along
            // the nodes in inorder, Enter guesses
            await page.select('#walk-listing', 'postorder');
            await page.setChecked('#walk-predict', false);
            await page.setChecked('#walk-predict', true);
            await page.focus(`#tree [data-node="${nodes[0].id}"]`);
            let at = 0;
            for (const next of postorder) {
                for (; at < next.id; at++)
                    await page.press('ArrowRight');
                for (; at > next.id; at--)
                    await page.press('ArrowLeft');
                assert.equal(await page.evaluate(() => document.activeElement.dataset.node), String(next.id));
                await page.press('Enter');
            }
            assert.equal(await page.text('#walk-score'), `Right. ${postorder.length} of ${postorder.length} right at the first try.`);
            assert.equal(await page.text('#walk-text'), listingPrefix(nested.output.toString('utf8'), 'postorder', postorder.length));
        });

        pageTest('the growth in words names the highest printed power; each example says what it shows', async (page) => {
            const readme = readFileSync(join(source, 'README.md'), 'utf8');
            for (const p of examples) {
                await runAndWait(page, () => page.select('#examples', p.name));
                const line = p.output.toString('utf8').split('\n')[0];
                const power = /n\^(\d+)/.exec(line)?.[1];
                const growth = await page.text('#growth');
                if (power)
                    assert.match(growth, new RegExp(`^Grows like n\\^${power}\\b`), `${p.name}: ${growth}`);
                else
                    assert.match(growth, /^Does not grow with n/, p.name);
                const row = new RegExp(`^\\| \`${p.name.replace('.', '\\.')}\` \\| (.+) \\|$`, 'm').exec(readme)[1];
                assert.equal(await page.text('#example-about'), row.replace(/`/g, ''), p.name);
            }
            // the plot read out at an n with the keys
            await page.focus('#plot svg');
            await page.press('End');
            assert.match(await page.text('.plot-readout'), /^n = 1,000,000: /);
            // at whole values of n only
            await page.press('Home', 'ArrowRight');
            assert.match(await page.text('.plot-readout'), /^n = 2: /);
        });

        const axeState = async (page) => {
            await typeProgram(page, example('nested.loop').text);
            // with the player at a step and a cost's tooltip shown
            await page.click('#walk-first');
            await page.click('#walk-next');
            await page.click('#walk-next');
            await page.waitForSelector('#program .lc-cost');
            await page.hover('#program .lc-cost', 0);
        };

        // Each state the page can be in, reached in turn: axe on each.
        const everyState = async (page) => {
            const nested = example('nested.loop').text;
            const states = [
                ['first open', async () => {}],
                ...examples.map((p) => [p.name, () => runAndWait(page, () => page.select('#examples', p.name))]),
                ['a diagnostic', () => typeProgram(page, 'BEGIN LOOP 2 OP 1 End END')],
                ['an empty program, the reference open', async () => {
                    await runAndWait(page, () => page.evaluate(() => window.loopcost.setProgram('')));
                    await page.click('#explain [aria-controls="reference"]');
                }],
                ['a warning', () => typeProgram(page, 'BEGIN LOOP m OP 1 END END')],
                ['predict mode', async () => {
                    await typeProgram(page, nested);
                    await page.click('#walk-first');
                    await page.setChecked('#walk-predict', true);
                }],
                ['the binary tree', async () => {
                    await page.setChecked('#walk-predict', false);
                    await page.setChecked('#tree-binary', true);
                }],
                ['a run at n = 2, some steps in', async () => {
                    await page.click('#exec-first');
                    for (let i = 0; i < 4; i++)
                        await page.click('#exec-next');
                    await page.waitFor(() => document.getElementById('exec-cost').textContent.startsWith('Cost so far: '));
                }],
                ['figures that cancel', async () => {
                    await typeProgram(page, 'BEGIN LOOP n OP 1 END LOOP n OP -1 END END');
                    await page.waitForSelector('#why .why-note[data-kind="cancel"]');
                }],
                ['a wrong guess in predict mode', async () => {
                    await typeProgram(page, nested);
                    await page.click('#walk-first');
                    await page.setChecked('#walk-predict', true);
                    await page.click('#tree [data-node="5"]');
                    await page.waitForSelector('#tree [data-walk="wrong"]');
                    await page.setChecked('#walk-predict', false);
                }],
                ['a cost exercise with a hint', async () => {
                    await runAndWait(page, () => page.click('[data-exercise="the-example"]'));
                    await answerWith(page, 'n^2 + 3n + 6');
                    await page.click('#hint-more');
                }],
                ['a program exercise', async () => {
                    await runAndWait(page, () => page.click('[data-exercise="write-n"]'));
                    await page.click('#check');
                }],
            ];
            const found = [];
            for (const [name, reach] of states) {
                await reach();
                found.push(...(await seriousProblems(page)).map((problem) => `${name}: ${problem}`));
            }
            assert.deepEqual(found, []);
        };
        pageTest('no serious accessibility problem in any state', everyState);
        pageTest('no serious accessibility problem in any state, in the dark', everyState, { colorScheme: 'dark', needs: 'colorScheme' });
        pageTest('no serious accessibility problem in any state, at 375 px', everyState, { width: 375, needs: 'narrow' });

        pageTest('no serious accessibility problem', async (page) => {
            await axeState(page);
            assert.deepEqual(await seriousProblems(page), []);
        });

        pageTest('no serious accessibility problem in the dark', async (page) => {
            await axeState(page);
            assert.deepEqual(await seriousProblems(page), []);
        }, { colorScheme: 'dark', needs: 'colorScheme' });

        pageTest('a phone-sized window: nothing wider than it, the answer whole, the plot readable', async (page) => {
            await axeState(page);
            assert.deepEqual(await seriousProblems(page), []);
            await page.screenshot(join(shots, `loopcost-page-${engine}-375.png`));
            const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
            assert.ok(overflow <= 0, `wider than the window by ${overflow} px`);
            // the complexity line, the answer, shows whole at this width
            await typeProgram(page, 'BEGIN ' + 'LOOP n '.repeat(19) + 'OP 1.5 ' + 'END '.repeat(19) + 'OP 2 LOOP n OP 3 END END');
            const cut = await page.evaluate(() => {
                const line = document.querySelector('#report .complexity');
                return line.getBoundingClientRect().right - line.parentElement.getBoundingClientRect().right;
            });
            assert.ok(cut <= 0, `the complexity line runs ${cut} px past the report`);
            // the plot drawn at this width: its labels stay readable, and it
            // says that its axes are logarithmic
            await typeProgram(page, example('list-sum.loop').text);
            const sizes = await page.evaluate(() => [...document.querySelectorAll('#plot svg text')]
                .map((t) => parseFloat(getComputedStyle(t).fontSize) * t.ownerSVGElement.getScreenCTM().a));
            assert.ok(sizes.length > 0 && Math.min(...sizes) >= 11 - 0.01, `labels of ${Math.min(...sizes)} px`);
            assert.match(await page.text('#plot'), /Both axes are logarithmic/);
        }, { width: 375, height: 800, needs: 'narrow' });
    }
});

// The page, opened from the file system in headless Chromium: every case
// and example gives the native program's bytes and status, typed into the
// editor and chosen as a file; the editor colours the words and underlines
// a diagnostic's word and the warnings; the tree has a node per listing
// entry, inside its drawing, and every view marks the same statement;
// nothing from a program or a link becomes markup; and axe finds no
// serious problem.
//   LOOPCOST=... LOOPCOST_PAGE=... CASES=... EXAMPLES=... node --test
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, openSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { pathToFileURL, fileURLToPath } from 'node:url';
import { launch, runAndWait } from './browser.mjs';
import { postorderNodes, treeFromInorder } from '../report.js';

const here = dirname(fileURLToPath(import.meta.url));
const source = join(here, '..', '..');
const loopcost = process.env.LOOPCOST ?? join(source, 'build/test/loopcost');
const pagePath = process.env.LOOPCOST_PAGE ?? join(source, 'build/web/loopcost.html');
const pageUrl = pathToFileURL(pagePath).href;
const screenshot = process.env.SCREENSHOT ?? join(dirname(pagePath), 'loopcost-page.png');
const work = mkdtempSync(join(tmpdir(), 'loopcost-page-'));

// The programs: every case and example, with what the native program says.
function programsIn(dir, suffix) {
    return readdirSync(dir).filter((f) => f.endsWith(suffix)).sort().map((f) => {
        const path = join(dir, f);
        const native = spawnSync(loopcost, [], { input: readFileSync(path), maxBuffer: 1 << 30 });
        return { name: f, path, bytes: readFileSync(path), output: native.stdout, status: native.status };
    });
}
const programs = [
    ...programsIn(process.env.CASES ?? join(source, 'tests/e2e/cases'), '.in'),
    ...programsIn(process.env.EXAMPLES ?? join(source, 'examples'), '.loop'),
];

// Programs made from a seeded sequence: loops (over n and counted) and
// operations nested up to three deep, one statement a line.
function generatedPrograms(count) {
    let seed = 20261217;
    const next = (k) => {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        return seed % k;
    };
    const COUNTS = ['n', '2', '0.5', '3', 'n'];
    const COSTS = ['1', '2.5', '-1', '0.125', '7'];
    const list = (depth, indent) => {
        const lines = [];
        for (let i = 1 + next(3); i > 0; i--) {
            if (depth < 3 && next(2) === 0) {
                lines.push(`${indent}LOOP ${COUNTS[next(COUNTS.length)]}`, ...list(depth + 1, `${indent}  `), `${indent}END`);
            } else {
                lines.push(`${indent}OP ${COSTS[next(COSTS.length)]}`);
            }
        }
        return lines;
    };
    return Array.from({ length: count }, (_, i) => {
        const text = ['BEGIN', ...list(0, '  '), 'END', ''].join('\n');
        const native = spawnSync(loopcost, [], { input: text });
        return { name: `generated-${i + 1}`, bytes: Buffer.from(text), output: native.stdout, status: native.status };
    });
}
const generated = generatedPrograms(20);

function isTypable(bytes) {
    try {
        new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch {
        return false;
    }
    return !bytes.includes(0x0d);
}

// Where the native program leaves a regular file: the bytes it did not read.
function nativeOffset(path) {
    const rest = execFileSync('sh', ['-c', '"$0" > /dev/null; cat', loopcost], { stdio: [openSync(path), 'pipe', 'ignore'] });
    return readFileSync(path).length - rest.length;
}

// The word a diagnostic names, as it shows it.
function diagnosticWord(text) {
    let m = /^Syntax error at '([\s\S]*)' \d+ \(\d\)!\n$/.exec(text);
    if (m)
        return m[1];
    m = /^Syntax error at ([\s\S]*) \d+ num=\S*!\(5\)\n$/.exec(text);
    return m ? m[1] : null;
}

let context;
let page;
const dialogs = [];

before(async () => {
    assert.ok(existsSync(pagePath), `no page at ${pagePath}: build the web preset`);
    context = await launch();
    page = await context.newPage();
    page.on('dialog', (dialog) => {
        dialogs.push(dialog.message());
        dialog.dismiss();
    });
    await page.goto(pageUrl);
    await page.waitForSelector('#report[data-state=done]');
});

after(async () => {
    await context?.close();
});

const EDITOR = '#program .cm-content';

// Types a short program into the editor and runs it at once.
async function typeProgram(text) {
    await runAndWait(page, async () => {
        await page.fill(EDITOR, text);
        await page.press(EDITOR, 'Control+Enter');
    });
    assert.equal(await programText(), text, 'the editor holds what was typed');
}

function programText(on = page) {
    return on.evaluate(() => window.loopcost.program());
}

function selectedText() {
    return page.evaluate(() => {
        const { from, to } = window.loopcost.selection();
        return window.loopcost.program().slice(from, to);
    });
}

// Puts the editor's cursor at a text offset, with the keyboard: down to
// its line, then along it.
async function placeCursor(at) {
    const before = (await programText()).slice(0, at).split('\n');
    await page.focus(EDITOR);
    await page.keyboard.press('Control+Home');
    // (from the first column, which ArrowDown keeps)
    for (let i = 1; i < before.length; i++)
        await page.keyboard.press('ArrowDown');
    for (let i = 0; i < before[before.length - 1].length; i++)
        await page.keyboard.press('ArrowRight');
}

// Puts the editor's cursor at a text offset with a click there (a short
// program is drawn whole): its line brought into view, then clicked.
async function clickAt(at) {
    const locate = ([target, scroll]) => {
        let offset = 0;
        for (const line of document.querySelectorAll('#program .cm-line')) {
            const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
            for (let node = walker.nextNode(); node; node = walker.nextNode()) {
                if (target >= offset && target < offset + node.length) {
                    if (scroll)
                        line.scrollIntoView({ block: 'center' });
                    const range = document.createRange();
                    range.setStart(node, target - offset);
                    range.setEnd(node, target - offset + 1);
                    const box = range.getBoundingClientRect();
                    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
                }
                offset += node.length;
            }
            offset += 1;
        }
        return null;
    };
    await page.evaluate(locate, [at, true]);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
    const point = await page.evaluate(locate, [at, false]);
    await page.mouse.click(point.x, point.y);
}

// The text offsets of the editor's elements that match the selector, as
// [from, to], read off the lines drawn (a short program is drawn whole).
function rangesOf(selector) {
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

test('the bundled example and its screenshot', async () => {
    await page.setViewportSize({ width: 1280, height: 1000 });
    await page.selectOption('#examples', 'nested.loop');
    await page.waitForSelector('#report[data-state=done]');
    const example = programs.find((p) => p.name === 'nested.loop');
    await typeProgram(example.bytes.toString('utf8'));
    assert.equal(await page.textContent('#report'), example.output.toString('utf8'));
    // with the player four steps into the postorder listing and a loop's
    // cost explained
    for (let i = 0; i < 4; i++)
        await page.click('#walk-next');
    await page.waitForSelector('#program .lc-cost');
    await page.hover('#program .lc-cost >> nth=1');
    await page.screenshot({ path: screenshot, fullPage: true });
    await page.mouse.move(0, 0);
});

test('every program typed in gives the native bytes and status', async () => {
    const typable = programs.filter((p) => isTypable(p.bytes));
    assert.ok(typable.length > 50);
    for (const p of typable) {
        await typeProgram(p.bytes.toString('utf8'));
        assert.equal(await page.getAttribute('#report', 'data-status'), String(p.status), p.name);
        assert.equal(await page.textContent('#report'), p.output.toString('utf8'), p.name);
    }
});

test('a diagnostic underlines exactly the word it names, where the program stopped', async () => {
    const diagnostics = programs.filter((p) => p.status === 1 && isTypable(p.bytes) && diagnosticWord(p.output.toString('utf8')) !== null);
    assert.ok(diagnostics.length > 10);
    for (const p of diagnostics) {
        const text = p.bytes.toString('utf8');
        await typeProgram(text);
        await page.waitForSelector('#program .cm-lint-marker-error');
        const word = diagnosticWord(p.output.toString('utf8'));
        if (word === 'end of input') {
            // a mark at the end of the program
            assert.equal(await page.locator('#program .cm-lintPoint-error').count(), 1, p.name);
            assert.deepEqual(await rangesOf('.cm-lintRange-error'), [], p.name);
            continue;
        }
        const ranges = await rangesOf('.cm-lintRange-error');
        assert.equal(ranges.length, 1, `${p.name}: ${JSON.stringify(ranges)}`);
        const [start, end] = ranges[0];
        assert.equal(text.slice(start, end), word, p.name);
        // the native program stopped just past that word and one byte
        const stopped = nativeOffset(p.path);
        const endByte = Buffer.byteLength(text.slice(0, end));
        assert.ok(stopped === endByte || stopped === endByte + 1, `${p.name}: word ends at ${endByte}, native stopped at ${stopped}`);
    }
});

test('a run without a report says in plain words what its message means', async () => {
    const stopped = programs.filter((p) => p.status === 1 && isTypable(p.bytes));
    assert.ok(stopped.length > 10);
    for (const p of stopped) {
        await typeProgram(p.bytes.toString('utf8'));
        const message = p.output.toString('utf8');
        const explained = await page.textContent('#explain');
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
            assert.doesNotMatch(await page.textContent('#tree'), /did not parse/, p.name);
    }
    const said = [
        ['BEGIN LOOP 2 OP 1 End END', /"End" is not END/],
        ['BEGIN LOOP OP 2 END END', /The word after LOOP is always its count: "OP" was taken as one/],
        ['BEGIN LOOP 2 OP 1', /an END is missing/],
        ['BEGIN OP 1 END', /^$/],
    ];
    for (const [text, want] of said) {
        await typeProgram(text);
        assert.match(await page.textContent('#explain'), want, text);
    }
});

test('a count or cost that is not a plain number, and words after the final END, are warned of', async () => {
    const cases = [
        ['BEGIN LOOP m OP 1 END END', [/Line 1: "m" is not a plain decimal number; the count was read as 0 \(LOOP-Stmt2 0\)/]],
        ['BEGIN\nOP two\nOP 1,5\nEND', [/Line 2: "two" .* cost was read as 0.00/, /Line 3: "1,5" .* cost was read as 1.00 \(OP-Stmt 1.00\)/]],
        ['BEGIN OP 1 END\nOP 2 END', [/Line 2: the words after the program's final END are not read/]],
        ['BEGIN OP 1 END\n\n', []],
        ['BEGIN LOOP 2.5 OP -3 OP .5e1 END END', []],
    ];
    for (const [text, wants] of cases) {
        await typeProgram(text);
        const said = await page.textContent('#explain');
        assert.equal(said.split('\n').filter((line) => line.startsWith('Warning: ')).length, wants.length, `${text}: ${said}`);
        for (const want of wants)
            assert.match(said, want, text);
        // the report stays the command's
        assert.equal(await page.getAttribute('#report', 'data-status'), '0', text);
        // each warning's words underlined in the editor
        if (wants.length > 0)
            await page.waitForSelector('#program .cm-lintRange-warning');
        assert.equal((await rangesOf('.cm-lintRange-warning')).length, wants.length, text);
    }
    // exactly the count's word
    await typeProgram('BEGIN LOOP m OP 1 END END');
    await page.waitForSelector('#program .cm-lintRange-warning');
    assert.deepEqual(await rangesOf('.cm-lintRange-warning'), [[11, 12]]);
});

test('the editor colours the five words, numbers and other words', async () => {
    await typeProgram('BEGIN LOOP n OP 2.5 END LOOP End OP 3x END END');
    const classes = await page.$$eval('#program .cm-line span[class^="lc-"]', (spans) => spans.map((s) => `${s.textContent}:${s.className}`));
    assert.deepEqual(classes, [
        'BEGIN:lc-keyword', 'LOOP:lc-keyword', 'n:lc-n', 'OP:lc-keyword', '2.5:lc-number', 'END:lc-keyword',
        'LOOP:lc-keyword', 'End:lc-not-number', 'OP:lc-keyword', '3x:lc-not-number', 'END:lc-keyword', 'END:lc-keyword',
    ]);
});

test('the tree has one node per listing entry', async () => {
    for (const p of [...programs.filter((q) => q.status === 0 && isTypable(q.bytes)), ...generated]) {
        await typeProgram(p.bytes.toString('utf8'));
        const text = p.output.toString('utf8');
        const postorder = text.slice(text.indexOf('Postorder: \n'), text.lastIndexOf('Inorder: \n'));
        const entries = postorder.split(', ').length;
        assert.equal(await page.locator('#tree [data-node]').count(), entries, p.name);
        // and every node is drawn inside the drawing, clear of the others,
        // in both shapes
        for (const binary of [false, true]) {
            await page.setChecked('#tree-binary', binary);
            await assertNodesInsideDrawing(`${p.name}${binary ? ' (binary)' : ''}`, entries);
        }
        await page.setChecked('#tree-binary', false);
    }
});

// Every node's box inside the drawing's own size (so that panning shows
// it), and no two boxes overlapping.
async function assertNodesInsideDrawing(name, count) {
    const { width, height, boxes } = await page.evaluate(() => {
        const drawing = document.querySelector('#tree .tree-drawing');
        return {
            width: Number(drawing.dataset.width), height: Number(drawing.dataset.height),
            boxes: [...drawing.querySelectorAll('[data-node]')].map((g) => {
                const { e, f } = g.transform.baseVal.consolidate().matrix;
                const rect = g.querySelector('rect');
                return { x: e, y: f, w: rect.width.baseVal.value, h: rect.height.baseVal.value };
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
async function assertTreeFits(name) {
    const outside = await page.evaluate(() => {
        const panel = document.querySelector('#tree svg').getBoundingClientRect();
        return [...document.querySelectorAll('#tree [data-node] rect')].map((r) => r.getBoundingClientRect())
            .filter((b) => b.left < panel.left - 0.5 || b.top < panel.top - 0.5 || b.right > panel.right + 0.5 || b.bottom > panel.bottom + 0.5)
            .map((b) => `${b.left},${b.top}`);
    });
    assert.deepEqual(outside, [], `${name}: nodes outside the panel`);
}

test('the bundled example\'s tree opens fitted, at 1280 and 375 px; it zooms, pans and fits again', async () => {
    const example = programs.find((q) => q.name === 'nested.loop').bytes.toString('utf8');
    for (const width of [1280, 375]) {
        await page.setViewportSize({ width, height: 900 });
        await typeProgram(example);
        await assertTreeFits(`${width} px`);
        const size = await page.$eval('#tree text', (t) => t.getBoundingClientRect().height);
        assert.ok(size >= 9, `labels ${size} px high at ${width} px`);
    }
    await page.setViewportSize({ width: 1280, height: 1000 });
    await typeProgram(example);
    const transform = () => page.$eval('#tree .tree-drawing', (g) => g.getAttribute('transform'));
    const fitted = await transform();
    await page.focus('#tree');
    await page.keyboard.press('+');
    assert.notEqual(await transform(), fitted, 'the + key zooms');
    await page.keyboard.press('0');
    assert.equal(await transform(), fitted, 'the 0 key fits');
    const box = await page.$eval('#tree svg', (svg) => { const b = svg.getBoundingClientRect(); return { x: b.x + 4, y: b.y + b.height - 4 }; });
    await page.mouse.move(box.x, box.y);
    await page.mouse.down();
    await page.mouse.move(box.x + 60, box.y - 20, { steps: 4 });
    await page.mouse.up();
    assert.notEqual(await transform(), fitted, 'dragging pans');
    await page.click('#tree-fit');
    assert.equal(await transform(), fitted, 'the fit button fits');
    // a node focused from the keyboard comes into the panel: zoomed in far,
    // each statement in turn
    await page.keyboard.press('Escape');
    for (let i = 0; i < 6; i++)
        await page.click('#tree-zoom-in');
    const statements = await page.locator('#tree g[tabindex]').count();
    for (let i = 0; i < statements; i++) {
        await page.focus(`#tree g[tabindex] >> nth=${i}`);
        const inside = await page.evaluate(() => {
            const panel = document.querySelector('#tree svg').getBoundingClientRect();
            const b = document.activeElement.getBoundingClientRect();
            return b.left >= panel.left && b.right <= panel.right && b.top >= panel.top && b.bottom <= panel.bottom;
        });
        assert.ok(inside, `statement ${i} focused outside the panel`);
    }
    await page.mouse.move(0, 0);
});

test('the binary view draws the same nodes, each below its parent, left and right', async () => {
    for (const p of programs.filter((q) => q.status === 0 && q.name.endsWith('.loop'))) {
        await typeProgram(p.bytes.toString('utf8'));
        const labels = () => page.$$eval('#tree [data-node]', (all) => all.map((g) => `${g.dataset.node}:${g.textContent}`).sort());
        const chain = await labels();
        await page.check('#tree-binary');
        assert.deepEqual(await labels(), chain, p.name);
        // in inorder from left to right: the ids are inorder places
        const xs = await page.$$eval('#tree [data-node]', (all) => all.map((g) => [Number(g.dataset.node), g.transform.baseVal.consolidate().matrix.e]).sort((a, b) => a[0] - b[0]).map(([, x]) => x));
        for (let i = 1; i < xs.length; i++)
            assert.ok(xs[i] > xs[i - 1], `${p.name}: node ${i} not right of node ${i - 1}`);
        await page.uncheck('#tree-binary');
    }
});

test('every view is linked: a node, its two entries and the cursor mark one statement', async () => {
    for (const p of [...programs.filter((q) => q.status === 0 && q.name.endsWith('.loop')), ...generated]) {
        await typeProgram(p.bytes.toString('utf8'));
        // the report's text is still the command's bytes
        assert.equal(await page.textContent('#report'), p.output.toString('utf8'), p.name);
        const entries = await page.$$eval('#report [data-entry]', (all) => all.map((e) => ({ listing: e.dataset.listing, node: e.dataset.node, text: e.textContent })));
        const nodes = await page.$$eval('#tree [data-node]', (all) => all.map((g) => ({ node: g.dataset.node, text: g.textContent })));
        const labelOf = new Map(nodes.map((n) => [n.node, n.text]));
        for (const listing of ['postorder', 'inorder']) {
            const mine = entries.filter((e) => e.listing === listing);
            assert.equal(mine.length, nodes.length, `${p.name} ${listing}`);
            assert.equal(new Set(mine.map((e) => e.node)).size, nodes.length, `${p.name}: each node once in ${listing}`);
            for (const e of mine)
                assert.equal(e.text, labelOf.get(e.node), `${p.name} ${listing}: entry ${e.text} names node ${e.node}`);
        }
        // inorder lists the nodes in the order of their ids
        assert.deepEqual(entries.filter((e) => e.listing === 'inorder').map((e) => Number(e.node)), nodes.map((_, i) => i).slice(0, nodes.length), p.name);
        // the whole tree in the panel, to hover each node
        await page.click('#tree-fit');
        for (const { node } of nodes) {
            await page.hover(`#tree [data-node="${node}"]`);
            const linked = await page.$$eval('#tree [data-linked], #report [data-linked]', (all) => all.map((e) => `${e.dataset.listing ?? 'tree'}:${e.dataset.node}`));
            assert.deepEqual(linked.sort(), [`inorder:${node}`, `postorder:${node}`, `tree:${node}`].sort(), `${p.name}: hovering node ${node}`);
            // and the statement's words in the editor
            const label = labelOf.get(node);
            if (label !== 'Stmtlist') {
                const words = await page.$$eval('#program [data-linked]', (all) => all.map((e) => e.textContent).join(' ').replace(/\s+/g, ' ').trim());
                const head = label.startsWith('OP') ? 'OP' : 'LOOP';
                assert.ok(words.startsWith(head) && (head === 'OP' || words.endsWith('END')), `${p.name}: node ${node} marks "${words}"`);
            }
        }
        await page.mouse.move(0, 0);
        // the cursor in each statement's first word marks that statement
        const text = p.bytes.toString('utf8');
        const statements = [...text.matchAll(/\b(LOOP|OP)\b/g)];
        const postorder = entries.filter((e) => e.listing === 'postorder');
        for (const m of statements) {
            await clickAt(m.index + 1);
            const marked = await page.$$eval('#tree [data-linked], #report [data-linked]', (all) => all.map((e) => e.dataset.node));
            assert.equal(marked.length, 3, `${p.name}: the cursor at ${m.index + 1} marks ${marked}`);
            assert.equal(new Set(marked).size, 1, p.name);
            assert.ok(postorder.some((e) => e.node === marked[0] && e.text.startsWith(m[1])), `${p.name}: ${m[1]} at ${m.index} marks node ${marked[0]}`);
        }
    }
    // the cursor in a statement's words marks it: "OP 4" in the example,
    // and the LOOP and END of the loop around it as a pair
    const example = programs.find((q) => q.name === 'nested.loop').bytes.toString('utf8');
    await typeProgram(example);
    const at = example.indexOf('OP 4') + 1;
    await placeCursor(at);
    const marked = await page.$$eval('#tree [data-linked], #report [data-linked]', (all) => all.map((e) => e.textContent));
    assert.deepEqual(marked, ['OP-Stmt 4.00', 'OP-Stmt 4.00', 'OP-Stmt 4.00']);
    const outer = example.indexOf('LOOP n');
    const outerEnd = example.indexOf('END', example.indexOf('OP 4'));
    assert.deepEqual(await rangesOf('[data-pair]'), [[outer, outer + 4], [outerEnd, outerEnd + 3]]);
    assert.deepEqual(await rangesOf('#program [data-linked]'), [[at - 1, at + 3]]);
    // and linking can be switched off
    await page.uncheck('#link-views');
    assert.equal(await page.locator('[data-linked]').count(), 0);
    await page.check('#link-views');
});

test('clicking a statement selects its words', async () => {
    await typeProgram('BEGIN\n  LOOP n\n    OP 1\n  END\n  OP 2.5\nEND\n');
    await page.click('#tree g.tree-loop');
    assert.equal(await selectedText(), 'LOOP n\n    OP 1\n  END');
    // with the keyboard: the statement focused, then Enter
    await page.focus('#tree g.tree-op >> nth=1');
    await page.keyboard.press('Enter');
    assert.equal(await selectedText(), 'OP 2.5');
});

// The bytes behind the download link, read as the browser would save them
// (the large report below is saved by a click, too).
async function linkedBytes() {
    const base64 = await page.$eval('#download', async (link) => {
        const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
        let text = '';
        for (const b of bytes)
            text += String.fromCharCode(b);
        return btoa(text);
    });
    return Buffer.from(base64, 'base64');
}

test('every program chosen as a file gives the native bytes in the download', async () => {
    for (const p of programs) {
        await runAndWait(page, () => page.setInputFiles('#file', p.path));
        assert.equal(await page.getAttribute('#report', 'data-status'), String(p.status), p.name);
        assert.ok((await linkedBytes()).equals(p.output), p.name);
    }
});

test('a large report: the first MiB shown, the whole in the download, the top of the tree drawn', async () => {
    const big = join(work, 'big.loop');
    writeFileSync(big, `BEGIN\n${'OP 1\nLOOP 3 OP 2 END\n'.repeat(40000)}END\n`);
    const native = spawnSync(loopcost, [], { input: readFileSync(big), maxBuffer: 1 << 30 }).stdout;
    assert.ok(native.length > 1 << 20);
    await runAndWait(page, () => page.setInputFiles('#file', big));
    assert.equal((await page.textContent('#report')).length, 1 << 20);
    assert.match(await page.textContent('#report-note'), /first 1 MiB/);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    await download.saveAs(join(work, 'big.out'));
    assert.ok(readFileSync(join(work, 'big.out')).equals(native));
    assert.equal(await page.locator('#tree [data-node]').count(), 2000);
    const text = native.toString('utf8');
    const entries = text.slice(text.indexOf('Postorder: \n'), text.lastIndexOf('Inorder: \n')).split(', ').length;
    assert.match(await page.textContent('#tree'), new RegExp(`${(entries - 2000).toLocaleString('en')} more nodes are not drawn`));
});

const MARKUP = "BEGIN OP 1 <img/src='x'/onerror=alert(1)> END";

async function assertShownAsText() {
    assert.equal(await programText(), MARKUP);
    assert.equal(await page.textContent('#report'), spawnSync(loopcost, [], { input: MARKUP }).stdout.toString());
    assert.equal(await page.locator('img').count(), 0);
    assert.deepEqual(dialogs, []);
}

test('markup in a program is text, typed in or opened from a link', async () => {
    await typeProgram(MARKUP);
    await assertShownAsText();
    const link = `${pageUrl}#program=${encodeURIComponent(MARKUP)}`;
    const other = await context.newPage();
    await other.goto(link);
    await other.waitForSelector('#report[data-state=done]');
    assert.equal(await programText(other), MARKUP);
    assert.equal(await other.locator('img').count(), 0);
    await other.close();
});

test('a shared link opens its program; a reload keeps what was typed', async () => {
    const text = 'BEGIN LOOP n OP 7 END END';
    await typeProgram(text);
    await page.waitForFunction(() => location.hash.startsWith('#z='));
    const other = await context.newPage();
    await other.goto(page.url());
    await other.waitForSelector('#report[data-state=done]');
    assert.equal(await other.textContent('#report'), spawnSync(loopcost, [], { input: text }).stdout.toString());
    await other.close();
    await page.goto(pageUrl);
    await page.waitForSelector('#report[data-state=done]');
    assert.equal(await programText(), text);
});

test('choosing an example is one edit that Ctrl+Z takes back; the arrow keys only move through the menu', async () => {
    const mine = 'BEGIN OP 42 END';
    await typeProgram(mine);
    await runAndWait(page, () => page.selectOption('#examples', 'list-sum.loop'));
    const example = programs.find((p) => p.name === 'list-sum.loop');
    assert.equal(await programText(), example.bytes.toString('utf8'));
    await runAndWait(page, async () => {
        await page.focus(EDITOR);
        await page.keyboard.press('Control+z');
        await page.keyboard.press('Control+Enter');
    });
    assert.equal(await programText(), mine);
    // reset brings the example back after edits
    await runAndWait(page, () => page.click('#reset-example'));
    assert.equal(await programText(), example.bytes.toString('utf8'));
    // the arrow keys on the menu load nothing until Enter
    await typeProgram(mine);
    await page.focus('#examples');
    await page.keyboard.press('ArrowDown');
    await page.waitForTimeout(400);
    assert.equal(await programText(), mine);
    await runAndWait(page, () => page.keyboard.press('Enter'));
    assert.notEqual(await programText(), mine);
});

test('the page interface sets the program, reads it and its selection', async () => {
    const text = 'BEGIN LOOP n OP 1 END END';
    await runAndWait(page, () => page.evaluate((t) => window.loopcost.setProgram(t), text));
    assert.equal(await page.evaluate(() => window.loopcost.program()), text);
    assert.equal(await page.textContent('#report'), spawnSync(loopcost, [], { input: text }).stdout.toString());
    await placeCursor(6);
    for (let i = 0; i < 6; i++)
        await page.keyboard.press('Shift+ArrowRight');
    assert.deepEqual(await page.evaluate(() => window.loopcost.selection()), { from: 6, to: 12 });
    // a long program goes in whole, and gives the command's bytes
    const long = `BEGIN\n${'OP 1\nLOOP n OP 2.5 END\n'.repeat(46000)}END\n`;
    assert.ok(long.length > 1e6);
    await runAndWait(page, () => page.evaluate((t) => window.loopcost.setProgram(t), long));
    assert.equal(await programText(), long);
    assert.ok((await linkedBytes()).equals(spawnSync(loopcost, [], { input: long, maxBuffer: 1 << 30 }).stdout));
});

test('a long run can be cancelled', async () => {
    const long = join(work, 'long.loop');
    writeFileSync(long, `BEGIN\n${'OP 1\n'.repeat(3000000)}END\n`);
    await page.evaluate(() => document.getElementById('report').removeAttribute('data-state'));
    await page.setInputFiles('#file', long);
    await page.waitForSelector('#report[data-state=running]');
    await page.click('#cancel');
    await page.waitForSelector('#report[data-state=cancelled]');
    await typeProgram('BEGIN OP 1 END');
    assert.equal(await page.getAttribute('#report', 'data-status'), '0');
});

// The statements of a program that parses, found from its words here, for
// the test alone: each {from, to, kind, header, parents}, with `header` a
// loop's first two words and `parents` its enclosing loops, outermost first.
function statementsOf(text) {
    const words = [...text.matchAll(/[^ \t\n\v\f\r]+/g)].map((m) => ({ word: m[0], from: m.index, to: m.index + m[0].length }));
    const statements = [];
    let at = 1;  // past BEGIN
    const list = (parents) => {
        while (at < words.length && words[at].word !== 'END')
            statement(parents);
    };
    const statement = (parents) => {
        const first = words[at];
        const item = { from: first.from, kind: first.word === 'LOOP' ? 'loop' : 'op', parents };
        statements.push(item);
        at += 2;
        if (item.kind === 'loop') {
            item.header = text.slice(first.from, words[at - 1].to);
            item.count = words[at - 1].word;
            item.bodyFrom = words[at - 1].to;
            list([...parents, item]);
            at++;
        }
        item.to = words[at - 1].to;
    };
    list([]);
    return statements;
}

// What the native command prints as its complexity line for a program.
function nativeCost(program) {
    const out = spawnSync(loopcost, [], { input: program }).stdout.toString();
    const end = out.indexOf('Postorder: \n');
    return out.slice('Time complexity: '.length, end).replace(/\n+$/, '');
}

// Every cost marker of the gutter, by its statement's first position: the
// editor is scrolled through, since only the lines in view are drawn.
async function costMarkers(count) {
    await page.waitForFunction((k) => performance.getEntriesByName('costs-shown').length >= k, count);
    return page.evaluate(async () => {
        const scroller = document.querySelector('#program .cm-scroller');
        const markers = {};
        for (let top = 0; ; top += 150) {
            scroller.scrollTop = top;
            await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
            for (const m of document.querySelectorAll('#program .lc-cost'))
                markers[m.dataset.from] = { cost: m.dataset.cost, adds: m.dataset.adds };
            if (top >= scroller.scrollHeight)
                break;
        }
        scroller.scrollTop = 0;
        return markers;
    });
}

test('every statement\'s cost and addition in the gutter are the command\'s on its sub-programs', async () => {
    let shownCount = await page.evaluate(() => performance.getEntriesByName('costs-shown').length);
    for (const p of [...programs.filter((q) => q.status === 0 && q.name.endsWith('.loop')), ...generated]) {
        const text = p.bytes.toString('utf8');
        await typeProgram(text);
        const markers = await costMarkers(++shownCount);
        const statements = statementsOf(text);
        assert.equal(Object.keys(markers).length, statements.length, `${p.name}: a marker a statement`);
        for (const st of statements) {
            const words = text.slice(st.from, st.to);
            const cost = nativeCost(`BEGIN ${words} END`);
            const adds = nativeCost(`BEGIN ${st.parents.map((l) => `${l.header} `).join('')}${words}${' END'.repeat(st.parents.length)} END`);
            assert.deepEqual(markers[st.from], { cost, adds }, `${p.name}: the statement at ${st.from}, ${words.split('\n')[0]}`);
        }
    }
    // the tooltip: a counted loop's count as written, and what it multiplies
    await typeProgram(programs.find((q) => q.name === 'fractional-count.loop').bytes.toString('utf8'));
    await costMarkers(++shownCount);
    await page.hover('#program .lc-cost >> nth=0');
    const tip = await page.textContent('#cost-tip');
    assert.match(tip, /Its body costs .*Times 2\.5, the count as written: the loop costs .*\(LOOP-Stmt2 3\)/s);
    await page.mouse.move(0, 0);
});

// The listing's part of the report for its first k entries.
function listingPrefix(report, listing, k) {
    const start = report.indexOf(listing === 'postorder' ? 'Postorder: \n' : 'Inorder: \n');
    const from = report.indexOf('\n', start) + 1;
    const end = listing === 'postorder' ? report.lastIndexOf('Inorder: \n') : report.length;
    const body = report.slice(from, end).replace(/\n+$/, '');
    const ends = [...body.matchAll(/, (?:\n {3})?/g)].map((m) => m.index);
    ends.push(body.length);
    return k === 0 ? '' : body.slice(0, ends[k - 1]);
}

test('the player walks each listing step by step, the tree\'s states following', async () => {
    for (const p of programs.filter((q) => q.status === 0 && q.name.endsWith('.loop'))) {
        const report = p.output.toString('utf8');
        await typeProgram(p.bytes.toString('utf8'));
        const inorder = report.slice(report.lastIndexOf('Inorder: \n') + 'Inorder: \n'.length).replace(/\n {3}/g, '').replace(/^ {3}/, '').replace(/\n+$/, '').split(', ');
        const { root, nodes } = treeFromInorder(inorder);
        const parent = new Map();
        for (const node of nodes)
            for (const child of [node.stmt, node.rest, node.body])
                if (child)
                    parent.set(child, node);
        for (const listing of ['postorder', 'inorder']) {
            await page.selectOption('#walk-listing', listing);
            const order = listing === 'postorder' ? postorderNodes(root) : nodes;
            const states = () => page.$$eval('#tree [data-node]', (all) => Object.fromEntries(all.map((g) => [g.dataset.node, g.dataset.walk ?? ''])));
            const text = () => page.textContent('#walk-text');
            assert.equal(await page.getAttribute('#walk-step', 'max'), String(order.length), p.name);
            await page.click('#walk-first');
            let before = { text: await text(), states: await states() };
            for (let k = 1; k <= order.length; k++) {
                await page.click('#walk-next');
                const now = { text: await text(), states: await states() };
                assert.equal(now.text, listingPrefix(report, listing, k), `${p.name} ${listing}: step ${k}`);
                // listed, current and path, as a walk of the rebuilt tree says
                const want = {};
                for (const node of nodes)
                    want[node.id] = '';
                order.slice(0, k - 1).forEach((node) => { want[node.id] = 'listed'; });
                want[order[k - 1].id] = 'current';
                for (let up = parent.get(order[k - 1]); up; up = parent.get(up))
                    if (want[up.id] === '')
                        want[up.id] = 'path';
                assert.deepEqual(now.states, Object.fromEntries(Object.entries(want).map(([id, v]) => [String(id), v])), `${p.name} ${listing}: states at step ${k}`);
                assert.match(await page.textContent('#walk-said'), new RegExp(`^entry ${k} of ${order.length}: ${order[k - 1].label.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}`));
                // a step back undoes the step
                await page.click('#walk-back');
                assert.deepEqual({ text: await text(), states: await states() }, before, `${p.name} ${listing}: back from ${k}`);
                await page.click('#walk-next');
                before = now;
            }
            // the slider jumps
            const middle = Math.floor(order.length / 2);
            await page.$eval('#walk-step', (range, k) => { range.value = String(k); range.dispatchEvent(new Event('input', { bubbles: true })); }, middle);
            assert.equal(await text(), listingPrefix(report, listing, middle), `${p.name} ${listing}: slider to ${middle}`);
            // the keys step when the player has the focus
            await page.focus('#walk-next');
            await page.keyboard.press('ArrowLeft');
            assert.equal(await text(), listingPrefix(report, listing, middle - 1), `${p.name} ${listing}: ArrowLeft`);
        }
    }
    // predict: a right guess and a wrong one, counted
    await typeProgram('BEGIN OP 1 OP 2 END');
    await page.selectOption('#walk-listing', 'postorder');
    await page.click('#walk-first');
    await page.check('#walk-predict');
    const first = await page.$eval('#report [data-listing="postorder"]', (e) => e.dataset.node);
    await page.click(`#tree [data-node="${first}"]`);
    assert.match(await page.textContent('#walk-score'), /^Right\. 1 of 1 right/);
    await page.click(`#tree [data-node="${first}"]`);
    assert.match(await page.textContent('#walk-score'), /^Not that one: it was .*\. 1 of 2 right/);
    await page.uncheck('#walk-predict');
});

test('the growth in words names the highest printed power; each example says what it shows', async () => {
    const readme = readFileSync(join(source, 'README.md'), 'utf8');
    for (const p of programs.filter((q) => q.status === 0 && q.name.endsWith('.loop'))) {
        await runAndWait(page, () => page.selectOption('#examples', p.name));
        const line = p.output.toString('utf8').split('\n')[0];
        const power = /n\^(\d+)/.exec(line)?.[1];
        const growth = await page.textContent('#growth');
        if (power)
            assert.match(growth, new RegExp(`^Grows like n\\^${power}\\b`), `${p.name}: ${growth}`);
        else
            assert.match(growth, /^Does not grow with n/, p.name);
        const row = new RegExp(`^\\| \`${p.name.replace('.', '\\.')}\` \\| (.+) \\|$`, 'm').exec(readme)[1];
        assert.equal(await page.textContent('#example-about'), row.replace(/`/g, ''), p.name);
    }
    // the plot read out at an n with the keys
    await page.focus('#plot svg');
    await page.keyboard.press('End');
    assert.match(await page.textContent('.plot-readout'), /^n = 1,000,000: /);
});

test('no serious accessibility problem, light or dark, and a phone-sized window', async () => {
    const axe = readFileSync(join(here, 'node_modules/axe-core/axe.min.js'), 'utf8');
    for (const colorScheme of ['light', 'dark']) {
        await page.emulateMedia({ colorScheme });
        await typeProgram(programs.find((p) => p.name === 'nested.loop').bytes.toString('utf8'));
        // with the player at a step and a cost's tooltip shown
        await page.click('#walk-first');
        await page.click('#walk-next');
        await page.click('#walk-next');
        await page.waitForSelector('#program .lc-cost');
        await page.hover('#program .lc-cost >> nth=0');
        // (evaluated by the driver: the page's policy lets no inline script in)
        await page.evaluate(axe);
        const result = await page.evaluate(() => window.axe.run());
        const serious = result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
        assert.deepEqual(serious.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`), [], colorScheme);
    }
    await page.setViewportSize({ width: 375, height: 800 });
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, `wider than the window by ${overflow} px`);
    // the complexity line, the answer, shows whole at this width
    await typeProgram('BEGIN ' + 'LOOP n '.repeat(19) + 'OP 1.5 ' + 'END '.repeat(19) + 'OP 2 LOOP n OP 3 END END');
    const cut = await page.$eval('#report .complexity', (line) => {
        const box = line.getBoundingClientRect();
        const panel = line.parentElement.getBoundingClientRect();
        return box.right - panel.right;
    });
    assert.ok(cut <= 0, `the complexity line runs ${cut} px past the report`);
    // the plot drawn at this width: its labels stay readable, and it says
    // that its axes are logarithmic
    await typeProgram(programs.find((p) => p.name === 'list-sum.loop').bytes.toString('utf8'));
    const sizes = await page.$$eval('#plot svg text', (texts) => texts.map((t) => parseFloat(getComputedStyle(t).fontSize) * t.ownerSVGElement.getScreenCTM().a));
    assert.ok(sizes.length > 0 && Math.min(...sizes) >= 11 - 0.01, `labels of ${Math.min(...sizes)} px`);
    assert.match(await page.textContent('#plot'), /Both axes are logarithmic/);
});

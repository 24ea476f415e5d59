// The page, opened from the file system in headless Chromium: every case
// and example gives the native program's bytes and status, typed in and
// chosen as a file; diagnostics select their word; the tree has a node per
// listing entry; nothing from a program or a link becomes markup; and axe
// finds no serious problem.
//   LOOPCOST=... LOOPCOST_PAGE=... CASES=... EXAMPLES=... node --test
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, openSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { pathToFileURL, fileURLToPath } from 'node:url';
import { launch, runAndWait } from './browser.mjs';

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

async function typeProgram(text) {
    await runAndWait(page, async () => {
        await page.fill('#program', text);
        await page.press('#program', 'Control+Enter');
    });
}

test('the bundled example and its screenshot', async () => {
    await page.setViewportSize({ width: 1280, height: 1000 });
    await page.selectOption('#examples', 'nested.loop');
    await page.waitForSelector('#report[data-state=done]');
    const example = programs.find((p) => p.name === 'nested.loop');
    await typeProgram(example.bytes.toString('utf8'));
    assert.equal(await page.textContent('#report'), example.output.toString('utf8'));
    await page.screenshot({ path: screenshot, fullPage: true });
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

test('a diagnostic selects the word it names, where the program stopped', async () => {
    const diagnostics = programs.filter((p) => p.status === 1 && isTypable(p.bytes) && diagnosticWord(p.output.toString('utf8')) !== null);
    assert.ok(diagnostics.length > 10);
    for (const p of diagnostics) {
        const text = p.bytes.toString('utf8');
        await typeProgram(text);
        const [start, end] = await page.$eval('#program', (t) => [t.selectionStart, t.selectionEnd]);
        const word = diagnosticWord(p.output.toString('utf8'));
        if (word === 'end of input') {
            assert.deepEqual([start, end], [text.length, text.length], p.name);
            continue;
        }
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
        if (check)
            assert.ok(explained.startsWith(`(${check[1]}): `), `${p.name}: ${explained}`);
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
    }
});

test('the tree has one node per listing entry', async () => {
    for (const p of programs.filter((q) => q.status === 0 && isTypable(q.bytes))) {
        await typeProgram(p.bytes.toString('utf8'));
        const text = p.output.toString('utf8');
        const postorder = text.slice(text.indexOf('Postorder: \n'), text.lastIndexOf('Inorder: \n'));
        const entries = postorder.split(', ').length;
        assert.equal(await page.locator('#tree [data-node]').count(), entries, p.name);
        // and every node is drawn inside the drawing, clear of the others
        const { width, height, boxes } = await page.evaluate(() => {
            const svg = document.querySelector('#tree svg');
            const origin = svg.getBoundingClientRect();
            return {
                width: origin.width, height: origin.height,
                boxes: [...svg.querySelectorAll('[data-node] rect')].map((r) => {
                    const b = r.getBoundingClientRect();
                    return { x: b.x - origin.x, y: b.y - origin.y, w: b.width, h: b.height };
                }),
            };
        });
        for (const b of boxes)
            assert.ok(b.x >= 0 && b.y >= 0 && b.x + b.w <= width + 0.5 && b.y + b.h <= height + 0.5,
                `${p.name}: a node at ${b.x},${b.y} lies outside the ${width} x ${height} drawing`);
        for (let i = 0; i < boxes.length; i++)
            for (let k = i + 1; k < boxes.length; k++) {
                const a = boxes[i], b = boxes[k];
                const apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
                assert.ok(apart, `${p.name}: two nodes overlap at ${a.x},${a.y} and ${b.x},${b.y}`);
            }
    }
});

test('every view is linked: a node, its two entries and the cursor mark one statement', async () => {
    for (const p of programs.filter((q) => q.status === 0 && q.name.endsWith('.loop'))) {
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
        for (const { node } of nodes) {
            await page.hover(`#tree [data-node="${node}"]`);
            const linked = await page.$$eval('[data-linked]', (all) => all.map((e) => `${e.dataset.listing ?? 'tree'}:${e.dataset.node}`));
            assert.deepEqual(linked.sort(), [`inorder:${node}`, `postorder:${node}`, `tree:${node}`].sort(), `${p.name}: hovering node ${node}`);
        }
        await page.mouse.move(0, 0);
    }
    // the cursor in a statement's words marks it: "OP 4" in the example
    const example = programs.find((q) => q.name === 'nested.loop').bytes.toString('utf8');
    await typeProgram(example);
    const at = example.indexOf('OP 4') + 1;
    await page.$eval('#program', (t, i) => { t.focus(); t.setSelectionRange(i, i); t.dispatchEvent(new Event('select')); }, at);
    const marked = await page.$$eval('[data-linked]', (all) => all.map((e) => e.textContent));
    assert.deepEqual(marked, ['OP-Stmt 4.00', 'OP-Stmt 4.00', 'OP-Stmt 4.00']);
    // and linking can be switched off
    await page.uncheck('#link-views');
    assert.equal(await page.locator('[data-linked]').count(), 0);
    await page.check('#link-views');
});

test('clicking a statement selects its words', async () => {
    await typeProgram('BEGIN\n  LOOP n\n    OP 1\n  END\n  OP 2.5\nEND\n');
    await page.click('#tree g.tree-loop');
    let selected = await page.$eval('#program', (t) => t.value.slice(t.selectionStart, t.selectionEnd));
    assert.equal(selected, 'LOOP n\n    OP 1\n  END');
    // with the keyboard: the statement focused, then Enter
    await page.focus('#tree g.tree-op >> nth=1');
    await page.keyboard.press('Enter');
    selected = await page.$eval('#program', (t) => t.value.slice(t.selectionStart, t.selectionEnd));
    assert.equal(selected, 'OP 2.5');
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
    assert.equal(await page.$eval('#program', (t) => t.value), MARKUP);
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
    assert.equal(await other.$eval('#program', (t) => t.value), MARKUP);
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
    assert.equal(await page.$eval('#program', (t) => t.value), text);
});

test('choosing an example is one edit that Ctrl+Z takes back; the arrow keys only move through the menu', async () => {
    const mine = 'BEGIN OP 42 END';
    await typeProgram(mine);
    await runAndWait(page, () => page.selectOption('#examples', 'list-sum.loop'));
    const example = programs.find((p) => p.name === 'list-sum.loop');
    assert.equal(await page.$eval('#program', (t) => t.value), example.bytes.toString('utf8'));
    await runAndWait(page, async () => {
        await page.focus('#program');
        await page.keyboard.press('Control+z');
        await page.keyboard.press('Control+Enter');
    });
    assert.equal(await page.$eval('#program', (t) => t.value), mine);
    // reset brings the example back after edits
    await runAndWait(page, () => page.click('#reset-example'));
    assert.equal(await page.$eval('#program', (t) => t.value), example.bytes.toString('utf8'));
    // the arrow keys on the menu load nothing until Enter
    await typeProgram(mine);
    await page.focus('#examples');
    await page.keyboard.press('ArrowDown');
    await page.waitForTimeout(400);
    assert.equal(await page.$eval('#program', (t) => t.value), mine);
    await runAndWait(page, () => page.keyboard.press('Enter'));
    assert.notEqual(await page.$eval('#program', (t) => t.value), mine);
});

test('the page interface sets the program, reads it and its selection', async () => {
    const text = 'BEGIN LOOP n OP 1 END END';
    await runAndWait(page, () => page.evaluate((t) => window.loopcost.setProgram(t), text));
    assert.equal(await page.evaluate(() => window.loopcost.program()), text);
    assert.equal(await page.textContent('#report'), spawnSync(loopcost, [], { input: text }).stdout.toString());
    await page.$eval('#program', (t) => t.setSelectionRange(6, 12));
    assert.deepEqual(await page.evaluate(() => window.loopcost.selection()), { from: 6, to: 12 });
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

test('no serious accessibility problem, light or dark, and a phone-sized window', async () => {
    const axe = readFileSync(join(here, 'node_modules/axe-core/axe.min.js'), 'utf8');
    for (const colorScheme of ['light', 'dark']) {
        await page.emulateMedia({ colorScheme });
        await typeProgram(programs.find((p) => p.name === 'nested.loop').bytes.toString('utf8'));
        await page.addScriptTag({ content: axe });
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

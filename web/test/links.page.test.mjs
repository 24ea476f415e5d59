// The page's links in each browser engine (Chromium, Firefox, WebKit), each
// test on a fresh page opened from the file system: a link that inflates
// to a gibibyte is said to be too large at once, and the page keeps its
// program and answers; every malformed link is said, with no page error,
// and kept out of the editor; the longest link the page makes opens; the
// program typed is kept across a reopen with another hash.
//   LOOPCOST=... LOOPCOST_PAGE=... ENGINES=chromium,firefox,webkit node --test links.page.test.mjs
import assert from 'node:assert/strict';
import { constants, deflateRawSync } from 'node:zlib';
import { eachEngine, pageUrl } from './suite.mjs';
import { runAndWait } from './run.mjs';
import { example, native } from './programs.mjs';

const EDITOR = '#program .cm-content';

// Deflate, in base64url, that inflates to `mebibytes` MiB of zeros: one
// MiB's blocks, flushed to a byte so that they can follow one another,
// then an empty last block.
const MIB_OF_ZEROS = deflateRawSync(Buffer.alloc(1 << 20), { level: 9, finishFlush: constants.Z_SYNC_FLUSH });
const bomb = (mebibytes) => Buffer.concat([...Array(mebibytes).fill(MIB_OF_ZEROS), Buffer.from([3, 0])]).toString('base64url');
const packed = (text) => deflateRawSync(Buffer.from(text)).toString('base64url');

const TOO_LARGE = 'The link is too large: a link holds a program of at most 32 K characters. The page keeps the program it had.';
const UNREADABLE = 'The link does not hold a program that can be read. The page keeps the program it had.';
const NO_EXERCISE = 'The link does not name an exercise that can be read. The page keeps the program it had.';

const programText = (page) => page.evaluate(() => window.loopcost.program());
const statusText = (page) => page.text('#status');
// When the editor first held its program, from the page's navigation.
const editableAt = (page) => page.waitFor(() => performance.getEntriesByName('editable')[0]?.startTime);
const heapUsed = (page) => page.evaluate(() => performance.memory?.usedJSHeapSize ?? null);

// A program of exactly `length` characters: a loop padded with a comment.
function programOf(length) {
    const start = 'BEGIN LOOP n OP 1 END END // ';
    return start + 'é'.repeat(length - start.length);
}

eachEngine((engine, pageTest, browserOf) => {
    {
        pageTest('a link that inflates to a gibibyte is said to be too large at once; the page keeps its program and answers', async (page, open) => {
            const first = example('nested.loop');
            // about 1.4 MB of link, past what a link holds (Firefox opens
            // an address of at most 1 MiB: half a gibibyte there); and
            // 100 MiB from less than a link holds, which is inflated until
            // it is past what a link holds
            const huge = bomb(engine === 'firefox' ? 512 : 1024);
            for (const hash of [`#z=${huge}`, `#ask=${huge}`, `#z=${bomb(100)}`, `#ask=${bomb(100)}`]) {
                const what = `${hash.slice(0, 5)}… of ${hash.length} characters`;
                // the page with a hash as long that is no link: the time
                // and the memory that an address as long takes
                const plain = await open(`#x=${'A'.repeat(hash.length - 3)}`);
                await plain.waitForSelector('#report[data-state=done]');
                const plainAt = await editableAt(plain);
                const plainHeap = await heapUsed(plain);
                await plain.close();
                const other = await open(hash);
                await other.waitFor((said) => document.getElementById('status').textContent.startsWith(said), TOO_LARGE);
                await other.waitForSelector('#report[data-state=done]');
                assert.equal(await programText(other), first.text, what);
                assert.equal(await other.text('#report'), first.output.toString(), what);
                // read, and the editor drawn, within a second of that page
                const at = await editableAt(other);
                assert.ok(at < plainAt + 1000, `${what}: editable after ${Math.round(at)} ms, with a hash as long that is no link after ${Math.round(plainAt)} ms`);
                const heap = await heapUsed(other);
                if (heap !== null)
                    assert.ok(heap < plainHeap + 50e6, `${what}: ${heap} bytes of heap, with a hash as long that is no link ${plainHeap}`);
                // it answers: a program put in runs
                await runAndWait(other, () => other.evaluate(() => window.loopcost.setProgram('BEGIN OP 3 END')));
                assert.equal(await other.text('#report'), native('BEGIN OP 3 END').stdout.toString(), what);
                assert.deepEqual(await other.problems(), [], what);
                // (the next tab opens with no program kept)
                await other.evaluate(() => localStorage.clear());
                await other.close();
            }
            // and changed on an open page
            await page.evaluate((hash) => { location.hash = hash; }, `z=${bomb(100)}`);
            await page.waitFor((said) => document.getElementById('status').textContent.startsWith(said), TOO_LARGE);
            assert.equal(await programText(page), first.text);
        });

        pageTest('every malformed link is said and kept out of the editor', async (page, open) => {
            const first = example('nested.loop');
            const cases = [
                ['#exercise=%E0%A4%A', NO_EXERCISE],
                ['#exercise=%', NO_EXERCISE],
                ['#program=%', UNREADABLE],
                ['#program=BEGIN%20OP%2', UNREADABLE],
                ['#program=%ED%A0%80', UNREADABLE],
                ['#z=A', UNREADABLE],
                ['#z=!!!!', UNREADABLE],
                ['#z=', UNREADABLE],
                [`#z=${Buffer.from('not deflate at all, these words').toString('base64url')}`, UNREADABLE],
                [`#z=${packed('BEGIN OP 1 END').slice(0, -3)}`, UNREADABLE],
                [`#z=${deflateRawSync(Buffer.from([0x42, 0xc3, 0x28])).toString('base64url')}`, UNREADABLE],
                [`#ask=${Buffer.from('not deflate at all, these words').toString('base64url')}`, UNREADABLE],
                [`#z=${packed('A'.repeat(32 * 1024 + 1))}`, TOO_LARGE],
                [`#program=${'A'.repeat(32 * 1024 + 1)}`, TOO_LARGE],
            ];
            for (const [hash, said] of cases) {
                const other = await open(hash);
                await other.waitForSelector('#report[data-state=done]');
                assert.equal(await programText(other), first.text, hash);
                assert.match(await statusText(other), new RegExp(`^${said.replace(/[.()]/g, '\\$&')} analysed in \\d+ ms$`), hash);
                assert.deepEqual(await other.problems(), [], hash);
                await other.close();
            }
            // changed on an open page
            for (const [hash, said] of cases.slice(0, 3)) {
                await page.evaluate((h) => { location.hash = h; }, hash);
                await page.waitFor((s) => document.getElementById('status').textContent.startsWith(s), said);
                assert.equal(await programText(page), first.text, hash);
            }
        });

        pageTest('the longest link the page makes opens; one character more makes none', async (page, open) => {
            const longest = programOf(32 * 1024);
            await runAndWait(page, () => page.evaluate((t) => window.loopcost.setProgram(t), longest));
            const link = await page.waitFor(() => location.hash.startsWith('#z=') && location.hash);
            // (the program from the link, not from the storage)
            await page.evaluate(() => localStorage.clear());
            const other = await open(link);
            await other.waitForSelector('#report[data-state=done]');
            assert.ok((await programText(other)) === longest, 'the link opens its program');
            assert.match(await statusText(other), /^analysed in \d+ ms$/);
            assert.equal(await other.text('#report'), native(longest).stdout.toString());
            await other.close();
            // one more: the address holds no program
            await runAndWait(page, () => page.evaluate((t) => window.loopcost.setProgram(t), programOf(32 * 1024 + 1)));
            await page.waitFor(() => location.hash === '');
        });

        pageTest('what was typed is kept across a reopen with another hash', async (page, open) => {
            const text = 'BEGIN LOOP n LOOP n OP 2 END END END';
            await runAndWait(page, async () => {
                await page.paste(EDITOR, text);
                await page.press('Control+Enter');
            });
            await page.waitFor(() => location.hash.startsWith('#z='));
            for (const hash of ['#somewhere-else', '#exercise=%', '#', '']) {
                const other = await open(hash);
                await other.waitForSelector('#report[data-state=done]');
                assert.equal(await programText(other), text, `reopened with "${hash}"`);
                await other.close();
            }
        });
    }
});

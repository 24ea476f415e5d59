// Links, bytes and files without a page, under plain `node --test`: a
// deflate bomb is cancelled after a small part of it has gone into the
// stream; every malformed link is a sentence, never a throw, and the
// longest link the page makes opens; the kept program's storage is the
// page's address without its hash; sizes in words at their boundaries; a
// file's encoding told from its bytes.
import { describe, test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { constants, deflateRawSync } from 'node:zlib';
import { TooLarge, inflateAtMost } from '../workers/bytes.js';
import { MAX_LINK_PROGRAM, askLink, createKeeper, exerciseFromLink, exerciseLink, programFromLink } from '../page/links.js';
import { sizeText } from '../run/sizes.js';
import { fileEncoding } from '../run/encoding.js';

// Deflate that inflates to `mebibytes` MiB of zeros: one MiB's blocks,
// flushed to a byte so that they can follow one another, then an empty
// last block.
const MIB_OF_ZEROS = deflateRawSync(Buffer.alloc(1 << 20), { level: 9, finishFlush: constants.Z_SYNC_FLUSH });
const bomb = (mebibytes) => new Uint8Array(Buffer.concat([...Array(mebibytes).fill(MIB_OF_ZEROS), Buffer.from([3, 0])]));

// Bytes that deflate does not shrink, the same on every run.
function noise(length, seed = 1) {
    const bytes = new Uint8Array(length);
    let x = seed;
    for (let i = 0; i < length; i++) {
        x = (Math.imul(x, 1103515245) + 12345) >>> 0;
        bytes[i] = x >>> 24;
    }
    return bytes;
}

// A text of `length` characters of three bytes each in UTF-8, the least
// that a link's deflate can shrink.
function wideText(length, seed = 7) {
    let x = seed;
    let text = '';
    for (let i = 0; i < length; i++) {
        x = (Math.imul(x, 1103515245) + 12345) >>> 0;
        // U+0800 to U+D7FF: three bytes, no surrogates
        text += String.fromCharCode(0x800 + ((x >>> 8) % (0xd800 - 0x800)));
    }
    return text;
}

// Counts the bytes written into any stream through a writer, and read out
// of any stream through a reader, while `body` runs.
async function counted(body) {
    const write = WritableStreamDefaultWriter.prototype.write;
    const read = ReadableStreamDefaultReader.prototype.read;
    const seen = { written: 0, read: 0 };
    WritableStreamDefaultWriter.prototype.write = function (chunk) {
        seen.written += chunk.byteLength;
        return write.call(this, chunk);
    };
    ReadableStreamDefaultReader.prototype.read = async function () {
        const part = await read.call(this);
        if (!part.done)
            seen.read += part.value.byteLength;
        return part;
    };
    try {
        seen.result = await body().then((value) => ({ value }), (error) => ({ error }));
    } finally {
        WritableStreamDefaultWriter.prototype.write = write;
        ReadableStreamDefaultReader.prototype.read = read;
    }
    return seen;
}

const LIMIT = 3 * MAX_LINK_PROGRAM;

describe('inflating at most a limit', () => {
    test('a bomb is cancelled after a small part of it has gone into the stream', async () => {
        // 1 GiB from about 1 MB, as a link can hold; and from less
        for (const mebibytes of [1024, 64, 1]) {
            const input = bomb(mebibytes);
            const seen = await counted(() => inflateAtMost(input, LIMIT));
            assert.ok(seen.result.error instanceof TooLarge, `${mebibytes} MiB: ${seen.result.error}`);
            assert.ok(seen.written > 0, `${mebibytes} MiB: the bytes go in through the stream's writer`);
            assert.ok(seen.written <= Math.max(input.length / 16, 32 << 10), `${mebibytes} MiB: ${seen.written} of ${input.length} bytes written`);
            assert.ok(seen.read <= 32 << 20, `${mebibytes} MiB: ${seen.read} bytes inflated`);
        }
    });

    test('bytes up to the limit come out whole, one more is too many, in chunks of any size', async () => {
        const cases = [
            { bytes: noise(LIMIT), limit: LIMIT },
            { bytes: noise(LIMIT + 1), limit: LIMIT, tooLarge: true },
            { bytes: new Uint8Array(LIMIT), limit: LIMIT },
            { bytes: new Uint8Array(LIMIT + 1), limit: LIMIT, tooLarge: true },
            { bytes: new Uint8Array(0), limit: LIMIT },
            { bytes: noise(5000), limit: 5000, chunk: 1 },
            { bytes: noise(5000), limit: 4999, chunk: 1, tooLarge: true },
            { bytes: noise(70000), limit: LIMIT, chunk: 7 },
            { bytes: noise(70000), limit: LIMIT, chunk: 1 << 20 },
        ];
        for (const { bytes, limit, chunk, tooLarge } of cases) {
            const what = `${bytes.length} bytes at most ${limit}, chunks of ${chunk ?? 'the default'}`;
            const packed = new Uint8Array(deflateRawSync(bytes));
            const out = inflateAtMost(packed, limit, chunk);
            if (tooLarge)
                await assert.rejects(out, TooLarge, what);
            else
                assert.deepEqual(await out, bytes, what);
        }
    });

    test('what is not deflate is the stream\'s error, not too large', async () => {
        const good = new Uint8Array(deflateRawSync(noise(20000)));
        for (const [what, bytes] of [
            ['noise', noise(3000, 5)],
            ['nothing', new Uint8Array(0)],
            ['cut short', good.subarray(0, good.length - 10)],
            ['cut after a chunk', good.subarray(0, 5000)],
            ['a reserved block type', new Uint8Array([0x07, 1, 2, 3])],
        ]) {
            await assert.rejects(inflateAtMost(bytes, LIMIT), (error) => !(error instanceof TooLarge), what);
        }
    });
});

// The page's address, history and storage, as links.js reads them.
const PAGE = 'file:///home/someone/loopcost.html';
function fakeWindow() {
    const store = new Map();
    const address = { href: PAGE };
    globalThis.location = {
        get href() {
            return address.href;
        },
        get hash() {
            const at = address.href.indexOf('#');
            return at < 0 ? '' : address.href.slice(at);
        },
    };
    globalThis.history = { replaceState: (state, title, url) => { address.href = url; } };
    globalThis.localStorage = {
        getItem: (key) => store.get(key) ?? null,
        setItem: (key, value) => store.set(key, String(value)),
    };
    return { go: (href) => { address.href = href; }, store };
}

const packed = (text) => Buffer.from(deflateRawSync(Buffer.from(text))).toString('base64url');
const packedBytes = (bytes) => Buffer.from(deflateRawSync(bytes)).toString('base64url');
const TOO_LARGE = /^The link is too large: a link holds a program of at most 32 K characters\. The page keeps the program it had\.$/;
const UNREADABLE = /^The link does not hold a program that can be read\. The page keeps the program it had\.$/;
const NO_EXERCISE = /^The link does not name an exercise that can be read\. The page keeps the program it had\.$/;
const UNKNOWN_EXERCISE = /^The link names an exercise that this page does not have\. The page keeps the program it had\.$/;

describe('links', () => {
    let page;
    beforeEach(() => {
        page = fakeWindow();
    });
    afterEach(() => {
        delete globalThis.location;
        delete globalThis.history;
        delete globalThis.localStorage;
    });

    // What a reader gives for a hash: the program or id, a sentence
    // matched, or null.
    async function assertReads(reader, hash, expected) {
        page.go(`${PAGE}${hash}`);
        // (a throw is a value here, so that it fails the assertion)
        const got = await reader().catch((error) => ({ threw: String(error) }));
        const what = `${reader.name} of ${hash.slice(0, 40)}`;
        if (expected instanceof RegExp) {
            assert.deepEqual(Object.keys(got ?? {}), ['failed'], what);
            assert.match(got.failed, expected, what);
        } else {
            assert.deepEqual(got, expected, what);
        }
    }

    test('every malformed link is said, never thrown', async () => {
        const badUtf8 = packedBytes(Buffer.from([0x42, 0xc3, 0x28, 0xff]));
        // a program whose base64 has + or / and is padded: base64, not
        // base64url
        let n = 0;
        while (!/[+/].*=$/.test(deflateRawSync(Buffer.from(`BEGIN OP ${n} END`)).toString('base64')))
            n++;
        const base64 = deflateRawSync(Buffer.from(`BEGIN OP ${n} END`)).toString('base64');
        const cases = [
            // percent sequences
            ['#exercise=%E0%A4%A', NO_EXERCISE, null],
            ['#exercise=%', NO_EXERCISE, null],
            ['#exercise=%zz', NO_EXERCISE, null],
            ['#exercise=%ED%A0%80', NO_EXERCISE, null],
            ['#program=%', null, UNREADABLE],
            ['#program=BEGIN%20OP%2', null, UNREADABLE],
            ['#program=%C0%AF', null, UNREADABLE],
            ['#program=%ED%A0%80', null, UNREADABLE],
            // base64url
            ['#z=', null, UNREADABLE],
            ['#z=A', null, UNREADABLE],
            ['#z=!!!!', null, UNREADABLE],
            ['#z=ab+/', null, UNREADABLE],
            [`#z=${packed('BEGIN OP 1 END')}=`, null, UNREADABLE],
            [`#z=${base64}`, null, UNREADABLE],
            [`#z=${base64.replace(/=+$/, '')}`, null, UNREADABLE],
            [`#z=${base64.replace(/[+/]/g, (c) => (c === '+' ? '-' : '_'))}`, null, UNREADABLE],
            [`#ask=${base64}`, UNREADABLE, null],
            [`#z=${packed('BEGIN OP 1 END')}%20`, null, UNREADABLE],
            ['#ask=', UNREADABLE, null],
            ['#ask=A', UNREADABLE, null],
            ['#ask=$$', UNREADABLE, null],
            // deflate, and what it holds
            [`#z=${Buffer.from(noise(300)).toString('base64url')}`, null, UNREADABLE],
            [`#z=${packed('BEGIN OP 1 END').slice(0, -4)}`, null, UNREADABLE],
            [`#ask=${Buffer.from(noise(300, 3)).toString('base64url')}`, UNREADABLE, null],
            [`#z=${badUtf8}`, null, UNREADABLE],
            [`#ask=${badUtf8}`, UNREADABLE, null],
            // lengths
            [`#z=${packed('A'.repeat(MAX_LINK_PROGRAM + 1))}`, null, TOO_LARGE],
            [`#ask=${packed('A'.repeat(MAX_LINK_PROGRAM + 1))}`, TOO_LARGE, null],
            [`#program=${'A'.repeat(MAX_LINK_PROGRAM + 1)}`, null, TOO_LARGE],
            [`#program=${'%41'.repeat(MAX_LINK_PROGRAM + 1)}`, null, TOO_LARGE],
            [`#z=${Buffer.from(bomb(1024)).toString('base64url')}`, null, TOO_LARGE],
            [`#z=${Buffer.from(bomb(64)).toString('base64url')}`, null, TOO_LARGE],
            [`#ask=${Buffer.from(bomb(1024)).toString('base64url')}`, TOO_LARGE, null],
            [`#ask=${Buffer.from(bomb(64)).toString('base64url')}`, TOO_LARGE, null],
            // not a link of either
            ['', null, null],
            ['#', null, null],
            ['#zz=abc', null, null],
            ['#z', null, null],
            ['#Program=BEGIN', null, null],
        ];
        for (const [hash, exercise, program] of cases) {
            await assertReads(exerciseFromLink, hash, exercise);
            await assertReads(programFromLink, hash, program);
        }
    });

    test('a link longer than any the page makes is refused before anything is inflated', async () => {
        for (const [reader, key] of [[programFromLink, 'z'], [exerciseFromLink, 'ask']]) {
            page.go(`${PAGE}#${key}=${Buffer.from(bomb(1024)).toString('base64url')}`);
            const seen = await counted(reader);
            assert.match(seen.result.value.failed, TOO_LARGE, key);
            assert.equal(seen.written, 0, key);
        }
    });

    test('a link opens its exercise or its program, and an id not among those there is said', async () => {
        const ids = ['counted', 'café'];
        for (const [hash, expected, known] of [
            ['#exercise=counted', { id: 'counted' }, ids],
            ['#exercise=caf%C3%A9', { id: 'café' }, ids],
            ['#exercise=nowhere', UNKNOWN_EXERCISE, ids],
            ['#exercise=', UNKNOWN_EXERCISE, ids],
            // without the ids, any id is given back
            ['#exercise=nowhere', { id: 'nowhere' }, null],
        ])
            await assertReads(() => exerciseFromLink(known), hash, expected);
        for (const text of ['BEGIN OP 1 END', '', '\uFEFFBEGIN OP 1 END', 'BEGIN OP 1 END // ✓ 😀\n'])
            await assertReads(programFromLink, `#program=${encodeURIComponent(text)}`, { program: text });
    });

    test('the links the page makes open, up to exactly the characters a link holds', async () => {
        const editor = {};
        const keeper = createKeeper(() => editor.text, () => {});
        for (const text of [
            'BEGIN OP 1 END',
            '\uFEFF BEGIN END',
            'A'.repeat(MAX_LINK_PROGRAM),
            wideText(MAX_LINK_PROGRAM),
            '😀'.repeat(MAX_LINK_PROGRAM / 2),
            `${wideText(MAX_LINK_PROGRAM - 2)}😀`,
        ]) {
            const what = `${text.length} characters from ${text.codePointAt(0).toString(16)}`;
            page.go(PAGE);
            editor.text = text;
            await keeper.remember(text);
            assert.match(location.hash, /^#z=[A-Za-z0-9_-]+$/, what);
            assert.ok((await programFromLink()).program === text, what);
            page.go(await askLink(text));
            assert.ok((await exerciseFromLink()).program === text, what);
            page.go(`${PAGE}#program=${encodeURIComponent(text)}`);
            assert.ok((await programFromLink()).program === text, what);
        }
        // one more is not made into a link, nor read from one made by hand
        for (const text of ['A'.repeat(MAX_LINK_PROGRAM + 1), wideText(MAX_LINK_PROGRAM + 1)]) {
            page.go(`${PAGE}#z=${packed('old')}`);
            editor.text = text;
            await keeper.remember(text);
            assert.equal(location.href, PAGE);
            await assertReads(programFromLink, `#z=${packed(text)}`, TOO_LARGE);
            await assertReads(exerciseFromLink, `#ask=${packed(text)}`, TOO_LARGE);
        }
        page.go(exerciseLink('a b#c'));
        assert.deepEqual(await exerciseFromLink(), { id: 'a b#c' });
    });

    test('the program is kept under the page\'s address without its hash', async () => {
        const text = 'BEGIN LOOP n OP 7 END END';
        page.go(`${PAGE}#z=${packed('BEGIN END')}`);
        await createKeeper(() => text, () => {}).remember(text);
        for (const [href, kept] of [
            [`${PAGE}#exercise=counted`, text],
            [PAGE, text],
            [`${PAGE}#`, text],
            [`${PAGE}#program=x`, text],
            ['file:///home/someone/other.html#z=abc', null],
        ]) {
            page.go(href);
            assert.equal(createKeeper(() => '', () => {}).stored(), kept, href);
        }
        assert.deepEqual([...page.store.keys()], [`loopcost:${PAGE}`]);
    });

    test('a browser that keeps nothing is said once, and the link is still made', async () => {
        const said = [];
        globalThis.localStorage = {
            getItem() { throw new Error('off'); },
            setItem() { throw new Error('full'); },
        };
        const keeper = createKeeper(() => 'BEGIN END', (text) => said.push(text));
        await keeper.remember('BEGIN END');
        await keeper.remember('BEGIN END');
        assert.equal(said.length, 1);
        assert.match(said[0], /does not keep the program/);
        assert.equal(keeper.stored(), null);
        assert.deepEqual(await programFromLink(), { program: 'BEGIN END' });
    });
});

describe('sizes', () => {
    test('a number of bytes in words, at each boundary', () => {
        for (const [bytes, words] of [
            [0, '0 bytes'], [1, '1 byte'], [2, '2 bytes'], [512, '512 bytes'], [999, '999 bytes'],
            [1000, '1 KB'], [1023, '1 KB'], [1024, '1 KB'], [1049, '1 KB'], [1050, '1.1 KB'], [1500, '1.5 KB'],
            [9949, '9.9 KB'], [9950, '10 KB'], [12_345, '12 KB'], [99_499, '99 KB'], [99_500, '100 KB'],
            [999_499, '999 KB'], [999_500, '1 MB'], [999_999, '1 MB'], [1e6, '1 MB'], [1_048_576, '1 MB'],
            [1_050_000, '1.1 MB'], [3_400_000, '3.4 MB'], [16 << 20, '17 MB'], [999_999_999, '1 GB'],
            [1_200_000_000, '1.2 GB'], [2 ** 31, '2.1 GB'], [999_500_000_000, '1 TB'], [12e12, '12 TB'], [5e15, '5000 TB'],
        ])
            assert.equal(sizeText(bytes), words, String(bytes));
    });
});

describe('a file\'s encoding', () => {
    const utf16 = (text, order, mark) => {
        const bytes = Buffer.from(`${mark ? '\uFEFF' : ''}${text}`, 'utf16le');
        return order === 'be' ? bytes.swap16() : bytes;
    };
    const PROGRAM = 'BEGIN\n  LOOP n\n    OP 1 // é\n  END\nEND\n';

    test('each kind, said for what it is', () => {
        for (const [what, bytes, kind, text] of [
            ['ASCII', Buffer.from(PROGRAM), 'utf-8'],
            ['UTF-8', Buffer.from('BEGIN OP 1 // é € 😀 END'), 'utf-8'],
            ['UTF-8 with its mark', Buffer.from('\uFEFFBEGIN END'), 'utf-8'],
            ['nothing', Buffer.alloc(0), 'utf-8'],
            ['UTF-16LE with its mark', utf16(PROGRAM, 'le', true), 'utf-16le', PROGRAM],
            ['UTF-16BE with its mark', utf16(PROGRAM, 'be', true), 'utf-16be', PROGRAM],
            ['UTF-16LE with its mark, not Latin', utf16('€😀 中文', 'le', true), 'utf-16le', '€😀 中文'],
            ['UTF-16BE with its mark, not Latin', utf16('€😀 中文', 'be', true), 'utf-16be', '€😀 中文'],
            ['UTF-16LE with only its mark', utf16('', 'le', true), 'utf-16le', ''],
            ['UTF-16LE without a mark', utf16(PROGRAM, 'le', false), 'utf-16le', PROGRAM],
            ['UTF-16BE without a mark', utf16(PROGRAM, 'be', false), 'utf-16be', PROGRAM],
            ['UTF-16LE without a mark, a euro sign in it', utf16(`${PROGRAM}€`, 'le', false), 'utf-16le', `${PROGRAM}€`],
            ['one UTF-16LE character', utf16('B', 'le', false), 'utf-16le', 'B'],
            ['Latin-1', Buffer.from(PROGRAM, 'latin1'), 'latin-1'],
            ['Latin-1 with a no-break space and ÿ', Buffer.from('BEGIN\u00a0OP 1 // ÿ\r\nEND', 'latin1'), 'latin-1'],
            ['UTF-8 cut in a character', Buffer.from('BEGIN é').subarray(0, 7), 'latin-1'],
            ['a C1 control byte', Buffer.from([0x42, 0x85, 0x43]), 'binary'],
            ['an executable', Buffer.from([0x7f, 0x45, 0x4c, 0x46, 2, 1, 1, 0, 0, 0]), 'binary'],
            ['NUL bytes in UTF-8', Buffer.from('BEGIN\0OP 1 END'), 'binary'],
            ['NUL bytes only', Buffer.alloc(8), 'binary'],
            ['UTF-32LE', Buffer.from([0xff, 0xfe, 0, 0, 0x42, 0, 0, 0]), 'binary'],
            ['a mark before a lone surrogate', Buffer.from([0xff, 0xfe, 0x00, 0xd8, 0x42, 0x00]), 'binary'],
            ['an odd number of bytes, NULs every other', Buffer.from([0x42, 0, 0x43, 0, 0x44]), 'binary'],
        ]) {
            const found = fileEncoding(new Uint8Array(bytes), 'p.loop');
            assert.equal(found.kind, kind, what);
            assert.equal(found.text, text, what);
            if (kind === 'utf-8') {
                assert.equal(found.said, undefined, what);
            } else {
                assert.match(found.said, /^p\.loop is /, what);
                assert.match(found.said, { 'utf-16le': /UTF-16.*little-endian/, 'utf-16be': /UTF-16.*big-endian/, 'latin-1': /Latin-1/, binary: /not text/ }[kind], what);
            }
        }
    });

    test('a large file is told by all its bytes, a character across any of its parts', () => {
        const big = Buffer.alloc(64 << 20, 'BEGIN OP 1 END\n');
        // (¿ is C2 BF: a character of UTF-8 and two of Latin-1)
        for (let at = (1 << 20) - 1; at < big.length - 2; at += 1 << 20)
            big.write('¿', at);
        assert.equal(fileEncoding(new Uint8Array(big)).kind, 'utf-8');
        big[big.length - 1] = 0xe9;
        assert.equal(fileEncoding(new Uint8Array(big)).kind, 'latin-1');
        assert.match(fileEncoding(new Uint8Array(big)).said, /^The file is not UTF-8/);
    });
});

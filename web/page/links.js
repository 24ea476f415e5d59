// The program kept: in the address, for sharing (deflated, base64url), and
// in local storage, for a reload or a closed tab; and read back from an
// address. A link holds a program of at most MAX_LINK_PROGRAM characters;
// past that it is not read further.
import { TooLarge, base64url, deflate, fromBase64url, inflateAtMost } from '../workers/bytes.js';

export const MAX_LINK_PROGRAM = 32 * 1024;
// A link holds the program compressed under this key; links made with the
// program as plain text under the old key still open.
const LINK_KEY = 'z';
const PLAIN_LINK_KEY = 'program';

const LINK_TOO_LARGE = `The link is too large: a link holds a program of at most ${MAX_LINK_PROGRAM / 1024} K characters. The page keeps the program it had.`;
const LINK_UNREADABLE = 'The link does not hold a program that can be read. The page keeps the program it had.';
const NOT_KEPT = 'This browser does not keep the program (its storage is full or off): copy the link to keep it.';

const base = () => location.href.split('#')[0];

async function linkOf(text) {
    if (text.length > MAX_LINK_PROGRAM)
        return base();
    const packed = await deflate(new TextEncoder().encode(text));
    return `${base()}#${LINK_KEY}=${base64url(packed)}`;
}

// `programNow()`: the editor's text; `sayStanding(text)`: says what stays
// said while the program stays as it is.
export function createKeeper(programNow, sayStanding) {
    const storageKey = `loopcost:${base()}`;
    let refused = false;
    let linking = Promise.resolve();
    return {
        // keeps the text; the links are made in order, so that the last
        // one stands. A browser that does not keep it is said once.
        remember(text) {
            try {
                localStorage.setItem(storageKey, text);
            } catch {
                if (!refused)
                    sayStanding(NOT_KEPT);
                refused = true;
            }
            linking = linking.then(() => linkOf(text)).then((link) => {
                if (programNow() === text)
                    history.replaceState(null, '', link);
            });
            return linking;
        },
        stored() {
            try {
                return localStorage.getItem(storageKey);
            } catch {
                return null;
            }
        },
    };
}

// Links that open an exercise: a bundled one by its id, or a program of
// one's own asked about ("what does it cost?"), its text deflated.
const EXERCISE_KEY = 'exercise';
const ASK_KEY = 'ask';
const EXERCISE_UNREADABLE = 'The link does not name an exercise that can be read. The page keeps the program it had.';
const EXERCISE_UNKNOWN = 'The link names an exercise that this page does not have. The page keeps the program it had.';

export const exerciseLink = (id) => `${base()}#${EXERCISE_KEY}=${encodeURIComponent(id)}`;

export async function askLink(text) {
    return `${base()}#${ASK_KEY}=${base64url(await deflate(new TextEncoder().encode(text)))}`;
}

// (at most three bytes of UTF-8 a character)
const MAX_LINK_BYTES = 3 * MAX_LINK_PROGRAM;
// Deflate makes at most an eighth more than it is given, and a few bytes;
// base64url four characters of every three bytes. A link's packed program
// longer than this holds more than a link holds, and is not inflated.
const MAX_PACKED_CHARACTERS = Math.ceil(((MAX_LINK_BYTES + (MAX_LINK_BYTES >> 3) + 64) * 4) / 3);

// A program deflated and in base64url: {program} or {failed: why}.
async function unpacked(text) {
    if (text.length > MAX_PACKED_CHARACTERS)
        return { failed: LINK_TOO_LARGE };
    let bytes;
    try {
        bytes = await inflateAtMost(fromBase64url(text), MAX_LINK_BYTES);
    } catch (error) {
        return { failed: error instanceof TooLarge ? LINK_TOO_LARGE : LINK_UNREADABLE };
    }
    return checked(() => new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes));
}

// A program percent-encoded: {program} or {failed: why}.
function unescaped(text) {
    // (at most nine characters, %XX%XX%XX, a character)
    if (text.length > 9 * MAX_LINK_PROGRAM)
        return { failed: LINK_TOO_LARGE };
    return checked(() => decodeURIComponent(text));
}

// The text that `read` gives, as a program or as why it is not one.
function checked(read) {
    let program;
    try {
        program = read();
    } catch {
        return { failed: LINK_UNREADABLE };
    }
    return program.length > MAX_LINK_PROGRAM ? { failed: LINK_TOO_LARGE } : { program };
}

// The text after `key=` in the address's hash, or null.
function linked(key) {
    const hash = location.hash.slice(1);
    return hash.startsWith(`${key}=`) ? hash.slice(key.length + 1) : null;
}

// The exercise that the address holds: {id}, {program} (one of one's
// own), {failed: why}, or null for an address without one. Given the ids
// of the exercises there are, an id not among them is {failed}.
export async function exerciseFromLink(ids = null) {
    const named = linked(EXERCISE_KEY);
    if (named !== null) {
        let id;
        try {
            id = decodeURIComponent(named);
        } catch {
            return { failed: EXERCISE_UNREADABLE };
        }
        return ids && !ids.includes(id) ? { failed: EXERCISE_UNKNOWN } : { id };
    }
    const asked = linked(ASK_KEY);
    return asked === null ? null : unpacked(asked);
}

// Whether the address holds a program (a #z= or #program= link).
export const addressHasProgram = () => linked(LINK_KEY) !== null || linked(PLAIN_LINK_KEY) !== null;

// The program that the address holds: {program}, or {failed: why} in
// words, or null for an address without one.
export async function programFromLink() {
    const packed = linked(LINK_KEY);
    if (packed !== null)
        return unpacked(packed);
    const plain = linked(PLAIN_LINK_KEY);
    return plain === null ? null : unescaped(plain);
}

// Links that open a lesson of the tour by its id: #lesson=<id>.
const LESSON_KEY = 'lesson';
const LESSON_UNREADABLE = 'The link does not name a lesson that can be read. The page keeps the program it had.';
const LESSON_UNKNOWN = 'The link names a lesson that this page does not have. The page keeps the program it had.';

export const lessonLink = (id) => `${base()}#${LESSON_KEY}=${encodeURIComponent(id)}`;

// The lesson that the address names, given the ids there are: {id},
// {failed: why}, or null for an address without one.
export function lessonFromLink(ids) {
    const named = linked(LESSON_KEY);
    if (named === null)
        return null;
    let id;
    try {
        id = decodeURIComponent(named);
    } catch {
        return { failed: LESSON_UNREADABLE };
    }
    return ids.includes(id) ? { id } : { failed: LESSON_UNKNOWN };
}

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

export const exerciseLink = (id) => `${base()}#${EXERCISE_KEY}=${encodeURIComponent(id)}`;

export async function askLink(text) {
    return `${base()}#${ASK_KEY}=${base64url(await deflate(new TextEncoder().encode(text)))}`;
}

// The exercise that the address holds: {id}, {program} (one of one's
// own), {failed: why}, or null for an address without one.
export async function exerciseFromLink() {
    const hash = location.hash.slice(1);
    if (hash.startsWith(`${EXERCISE_KEY}=`))
        return { id: decodeURIComponent(hash.slice(EXERCISE_KEY.length + 1)) };
    if (!hash.startsWith(`${ASK_KEY}=`))
        return null;
    try {
        const packed = fromBase64url(hash.slice(ASK_KEY.length + 1));
        const program = new TextDecoder().decode(await inflateAtMost(packed, 3 * MAX_LINK_PROGRAM));
        return program.length > MAX_LINK_PROGRAM ? { failed: LINK_TOO_LARGE } : { program };
    } catch (error) {
        return { failed: error instanceof TooLarge ? LINK_TOO_LARGE : LINK_UNREADABLE };
    }
}

// The program that the address holds: {program}, or {failed: why} in
// words, or null for an address without one.
export async function programFromLink() {
    const hash = location.hash.slice(1);
    let program = null;
    try {
        if (hash.startsWith(`${LINK_KEY}=`)) {
            const packed = fromBase64url(hash.slice(LINK_KEY.length + 1));
            // (at most three bytes of UTF-8 a character)
            program = new TextDecoder().decode(await inflateAtMost(packed, 3 * MAX_LINK_PROGRAM));
        } else if (hash.startsWith(`${PLAIN_LINK_KEY}=`)) {
            // (at most nine characters, %XX%XX%XX, a character)
            if (hash.length > PLAIN_LINK_KEY.length + 1 + 9 * MAX_LINK_PROGRAM)
                return { failed: LINK_TOO_LARGE };
            program = decodeURIComponent(hash.slice(PLAIN_LINK_KEY.length + 1));
        } else {
            return null;
        }
    } catch (error) {
        return { failed: error instanceof TooLarge ? LINK_TOO_LARGE : LINK_UNREADABLE };
    }
    return program.length > MAX_LINK_PROGRAM ? { failed: LINK_TOO_LARGE } : { program };
}

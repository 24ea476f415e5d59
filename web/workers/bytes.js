// Bytes to and from the page's text forms, shared by the page and its
// workers: base64 (the assets), base64url (links), and through a
// compression stream. A stream is fed from a Response's body, not from a
// Blob: WebKit reads no Blob in a worker started from a blob: address by a
// page opened from the file system.

export async function throughStream(bytes, stream) {
    const out = new Response(new Response(bytes).body.pipeThrough(stream));
    return new Uint8Array(await out.arrayBuffer());
}

export function inflate(bytes) {
    return throughStream(bytes, new DecompressionStream('deflate-raw'));
}

// Thrown where inflated bytes would pass their limit.
export class TooLarge extends Error {}

// The bytes a stream is given at a time while inflating at most a limit:
// deflate makes at most about a thousand bytes of each, so that the bytes
// inflated before the limit is checked stay a few megabytes.
export const INFLATE_CHUNK = 4096;

// Inflates at most `limit` bytes: the input is written a chunk at a time,
// and the next chunk only once what the last one made has been read and
// counted; past the limit both sides of the stream are cancelled and
// TooLarge thrown, so that a few bytes that inflate to many cost nothing.
// Bytes that are not deflate throw the stream's error.
export async function inflateAtMost(bytes, limit, chunk = INFLATE_CHUNK) {
    const stream = new DecompressionStream('deflate-raw');
    const writer = stream.writable.getWriter();
    const reader = stream.readable.getReader();
    let over = false;
    // (a write waits, as the stream holds back, until what the last write
    // made has been read)
    const feeding = (async () => {
        for (let at = 0; at < bytes.length && !over; at += chunk)
            await writer.write(bytes.subarray(at, at + chunk));
        if (!over)
            await writer.close();
    })().then(() => null, (error) => error);
    const parts = [];
    let length = 0;
    try {
        for (let part = await reader.read(); !part.done; part = await reader.read()) {
            length += part.value.length;
            if (length > limit) {
                over = true;
                throw new TooLarge(`more than ${limit} bytes`);
            }
            parts.push(part.value);
        }
    } catch (error) {
        over = true;
        await Promise.all([reader.cancel().catch(() => {}), writer.abort().catch(() => {})]);
        await feeding;
        throw error;
    }
    const failed = await feeding;
    if (failed)
        throw failed;
    const out = new Uint8Array(length);
    let at = 0;
    for (const part of parts) {
        out.set(part, at);
        at += part.length;
    }
    return out;
}

export function deflate(bytes) {
    return throughStream(bytes, new CompressionStream('deflate-raw'));
}

export function fromBase64(text) {
    return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}

export function base64url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
        binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// (anything but base64url's own characters is thrown, as atob throws what
// is not base64)
export function fromBase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text))
        throw new SyntaxError('not base64url');
    return fromBase64(text.replace(/-/g, '+').replace(/_/g, '/'));
}

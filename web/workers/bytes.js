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

// Inflates at most `limit` bytes: past them, the stream is cancelled and
// TooLarge thrown, so that a few bytes that inflate to many cost nothing.
export async function inflateAtMost(bytes, limit) {
    const reader = new Response(bytes).body.pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const parts = [];
    let length = 0;
    for (let part = await reader.read(); !part.done; part = await reader.read()) {
        length += part.value.length;
        if (length > limit) {
            await reader.cancel();
            throw new TooLarge(`more than ${limit} bytes`);
        }
        parts.push(part.value);
    }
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

export function fromBase64url(text) {
    return fromBase64(text.replace(/-/g, '+').replace(/_/g, '/'));
}

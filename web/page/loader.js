// Starts the page: its script (the editor's packages and the page's own
// modules, bundled) is kept deflated, in base64, in an element of its own
// beside the assets, which makes the file a third of its size; it is
// inflated here and run as a classic script from a blob, as the worker is.
// The bytes go through a Response's body, which every engine reads (WebKit
// reads no Blob in a page's workers).
(async () => {
    performance.mark('loader');
    const binary = atob(document.getElementById('page-script').textContent);
    const packed = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++)
        packed[i] = binary.charCodeAt(i);
    const stream = new Response(packed).body.pipeThrough(new DecompressionStream('deflate-raw'));
    const code = await new Response(stream).arrayBuffer();
    performance.mark('script-inflated');
    const script = document.createElement('script');
    script.src = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
    document.body.append(script);
})().catch((error) => {
    document.getElementById('status').textContent = `The page could not start: its script could not be unpacked (${error}).`;
});

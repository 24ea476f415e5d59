// A WASI (preview 1) host for one run of loopcost.wasm: standard input is
// the program's bytes, presented as a regular file so that the module gives
// back what it read ahead and its offset says where it stopped; standard
// output is collected. Every call that the module does not make answers
// ENOSYS. One instance is one run.

const ERRNO_SUCCESS = 0;
const ERRNO_BADF = 8;
const ERRNO_INVAL = 28;
const ERRNO_NOSYS = 52;
const FILETYPE_CHARACTER_DEVICE = 2;
const FILETYPE_REGULAR_FILE = 4;
const WHENCE_SET = 0;
const WHENCE_CUR = 1;
const WHENCE_END = 2;
const FILESTAT_SIZE = 64;

class ProcExit {
    constructor(status) {
        this.status = status;
    }
}

// Output that grows by doubling, kept as bytes.
function makeSink() {
    return { bytes: new Uint8Array(1 << 16), length: 0 };
}

function sinkWrite(sink, chunk) {
    if (sink.length + chunk.length > sink.bytes.length) {
        let size = sink.bytes.length;
        while (size < sink.length + chunk.length)
            size *= 2;
        const grown = new Uint8Array(size);
        grown.set(sink.bytes.subarray(0, sink.length));
        sink.bytes = grown;
    }
    sink.bytes.set(chunk, sink.length);
    sink.length += chunk.length;
}

// Runs the compiled module on the input; onRead(offset) is told how far the
// module has read. Returns {status, output (bytes), offset}.
export function runLoopcost(module, input, onRead = () => {}) {
    let memory = null;
    let offset = 0;
    const out = makeSink();
    const view = () => new DataView(memory.buffer);
    const bytes = () => new Uint8Array(memory.buffer);
    // the [address, length] of each of a call's buffers (WASI's iovecs:
    // two 32-bit words each)
    const IOVEC_SIZE = 8;
    const buffers = (iovs, count) => Array.from({ length: count }, (_, i) =>
        [view().getUint32(iovs + IOVEC_SIZE * i, true), view().getUint32(iovs + IOVEC_SIZE * i + 4, true)]);

    const calls = {
        fd_read(fd, iovs, count, nreadOut) {
            if (fd !== 0)
                return ERRNO_BADF;
            let total = 0;
            for (const [at, len] of buffers(iovs, count)) {
                const piece = input.subarray(offset, Math.min(input.length, offset + len));
                bytes().set(piece, at);
                offset += piece.length;
                total += piece.length;
                if (piece.length < len)
                    break;
            }
            view().setUint32(nreadOut, total, true);
            onRead(offset);
            return ERRNO_SUCCESS;
        },
        fd_write(fd, iovs, count, nwrittenOut) {
            if (fd !== 1 && fd !== 2)
                return ERRNO_BADF;
            let total = 0;
            for (const [at, len] of buffers(iovs, count)) {
                // the analyser writes nothing on standard error; were it
                // to, it would be kept apart and shown nowhere
                if (fd === 1)
                    sinkWrite(out, bytes().subarray(at, at + len));
                total += len;
            }
            view().setUint32(nwrittenOut, total, true);
            return ERRNO_SUCCESS;
        },
        fd_seek(fd, delta, whence, newOffsetOut) {
            if (fd !== 0)
                return ERRNO_BADF;
            const base = whence === WHENCE_SET ? 0 : whence === WHENCE_CUR ? offset : whence === WHENCE_END ? input.length : -1;
            const target = base + Number(delta);
            if (base < 0 || target < 0)
                return ERRNO_INVAL;
            offset = target;
            view().setBigUint64(newOffsetOut, BigInt(offset), true);
            return ERRNO_SUCCESS;
        },
        fd_filestat_get(fd, statOut) {
            if (fd > 2)
                return ERRNO_BADF;
            bytes().fill(0, statOut, statOut + FILESTAT_SIZE);
            const v = view();
            v.setUint8(statOut + 16, fd === 0 ? FILETYPE_REGULAR_FILE : FILETYPE_CHARACTER_DEVICE);
            v.setBigUint64(statOut + 32, BigInt(fd === 0 ? input.length : 0), true);
            return ERRNO_SUCCESS;
        },
        proc_exit(status) {
            throw new ProcExit(status);
        },
    };
    const imports = {
        wasi_snapshot_preview1: new Proxy(calls, {
            get: (target, name) => target[name] ?? (() => ERRNO_NOSYS),
        }),
    };
    const instance = new WebAssembly.Instance(module, imports);
    memory = instance.exports.memory;
    let status = 0;
    try {
        instance.exports._start();
    } catch (e) {
        if (!(e instanceof ProcExit))
            throw e;
        status = e.status;
    }
    return { status, output: out.bytes.subarray(0, out.length), offset };
}

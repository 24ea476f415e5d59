// The exercises bundled with the page, from one operation to nested,
// counted, fractional and negative counts. A "cost" exercise shows a
// program and asks for its cost; `answer` is what the analyser prints for
// it. A "program" exercise asks for a program that costs `target`;
// `solution` is one. The tests hold both to the native command.
export const EXERCISES = [
    {
        id: 'one-op', kind: 'cost', title: 'One operation',
        program: 'BEGIN\n  OP 3\nEND\n', answer: '3.00',
    },
    {
        id: 'one-loop', kind: 'cost', title: 'A loop over n',
        program: 'BEGIN\n  LOOP n\n    OP 2\n  END\nEND\n', answer: '2.00 * n^1',
    },
    {
        id: 'list-adds', kind: 'cost', title: 'A list adds',
        program: 'BEGIN\n  OP 1\n  LOOP n\n    OP 1\n  END\n  OP 2\nEND\n', answer: 'n^1 + 3.00',
    },
    {
        id: 'two-loops', kind: 'cost', title: 'Two loops, one after the other',
        program: 'BEGIN\n  LOOP n\n    OP 1\n  END\n  LOOP n\n    OP 2\n  END\nEND\n', answer: '3.00 * n^1',
    },
    {
        id: 'nested', kind: 'cost', title: 'A loop inside a loop',
        program: 'BEGIN\n  LOOP n\n    LOOP n\n      OP 1\n    END\n  END\nEND\n', answer: 'n^2',
    },
    {
        id: 'counted', kind: 'cost', title: 'A counted loop',
        program: 'BEGIN\n  LOOP 4\n    OP 2.5\n  END\nEND\n', answer: '10.00',
    },
    {
        id: 'counted-around-n', kind: 'cost', title: 'A counted loop around a loop over n',
        program: 'BEGIN\n  LOOP 3\n    LOOP n\n      OP 2\n    END\n  END\nEND\n', answer: '6.00 * n^1',
    },
    {
        id: 'the-example', kind: 'cost', title: 'The bundled example',
        program: 'BEGIN\n  LOOP n\n    LOOP n\n      OP 1\n    END\n    OP 4\n  END\n  LOOP 3\n    OP 2\n  END\nEND\n',
        answer: 'n^2 + 4.00 * n^1 + 6.00',
    },
    {
        id: 'fractional', kind: 'cost', title: 'A fractional count',
        program: 'BEGIN\n  LOOP 2.5\n    OP 2\n  END\nEND\n', answer: '5.00',
    },
    {
        id: 'negative', kind: 'cost', title: 'A count below zero',
        program: 'BEGIN\n  LOOP -2\n    OP 1\n  END\n  OP 5\nEND\n', answer: '3.00',
    },
    {
        id: 'three-deep', kind: 'cost', title: 'Three deep, and one more',
        program: 'BEGIN\n  LOOP n\n    LOOP n\n      LOOP n\n        OP 1\n      END\n    END\n    OP 5\n  END\nEND\n',
        answer: 'n^3 + 5.00 * n^1',
    },
    {
        id: 'write-n', kind: 'program', title: 'n^1',
        target: 'n^1', solution: 'BEGIN\n  LOOP n\n    OP 1\n  END\nEND\n',
    },
    {
        id: 'write-3n2', kind: 'program', title: '3.00 * n^2',
        target: '3.00 * n^2', solution: 'BEGIN\n  LOOP n\n    LOOP n\n      OP 3\n    END\n  END\nEND\n',
    },
    {
        id: 'write-n2-2', kind: 'program', title: 'n^2 + 2.00',
        target: 'n^2 + 2.00', solution: 'BEGIN\n  LOOP n\n    LOOP n\n      OP 1\n    END\n  END\n  OP 2\nEND\n',
    },
    {
        id: 'write-half', kind: 'program', title: '1.50 * n^1, with no OP 1.5',
        target: '1.50 * n^1', solution: 'BEGIN\n  LOOP n\n    LOOP 3\n      OP 0.5\n    END\n  END\nEND\n',
    },
];

// The program that a program exercise starts from.
export const PROGRAM_START = 'BEGIN\n  \nEND\n';

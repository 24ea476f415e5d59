// The tour's lessons, in order: each puts a program into the editor, says
// in a few sentences what to look at, points at the part of the page that
// shows it (`target`: 'report', 'why', 'exec' or 'tree', the view that
// marks its own element), asks the learner to predict what the program
// costs before the page shows it, and ends in one of the bundled
// exercises (`exercise`, an id of exercises.js). The figures a lesson
// speaks of are those of the run the page shows; none is worked out here.
export const LESSONS = [
    {
        id: 'one-op', title: 'One operation', target: 'report', exercise: 'one-op',
        program: 'BEGIN\n  OP 5\nEND\n',
        text: 'A program is BEGIN, its statements and END. OP 5 is one step that costs 5, and nothing else runs. The report\'s first line is the cost; the lines under it list the program\'s statement tree.',
    },
    {
        id: 'list-adds', title: 'A list adds', target: 'why', exercise: 'list-adds',
        program: 'BEGIN\n  OP 1\n  OP 2\n  OP 4\nEND\n',
        text: 'Statements one after another each run once, so their costs add up. The sum by operation writes the total as one row an operation. Look at the rows once you have made your guess.',
    },
    {
        id: 'loop-multiplies', title: 'A loop multiplies its body', target: 'exec', exercise: 'one-loop',
        program: 'BEGIN\n  LOOP n\n    OP 3\n  END\nEND\n',
        text: 'LOOP n runs its body n times, n being the size of the input, so it multiplies the body\'s cost by n. Run it at a small n, step by step: at n = 2 the OP runs twice.',
    },
    {
        id: 'nested', title: 'A loop inside a loop', target: 'why', exercise: 'three-deep',
        program: 'BEGIN\n  LOOP n\n    LOOP n\n      OP 1\n    END\n    OP 2\n  END\nEND\n',
        text: 'The inner loop runs n times for each of the outer loop\'s n turns, so OP 1 runs n times n. OP 2 is inside the outer loop only: n times. Each row of the sum names the loops around its operation.',
    },
    {
        id: 'counted', title: 'A counted and a fractional count', target: 'tree', exercise: 'fractional',
        program: 'BEGIN\n  LOOP 3\n    OP 2\n  END\n  LOOP 2.5\n    OP 2\n  END\nEND\n',
        text: 'A loop may run a number of times instead of n. Both loops are drawn as LOOP-Stmt2 3 in the tree: the label rounds 2.5 to a whole number, but the cost uses 2.5 as written.',
    },
    {
        id: 'below-zero', title: 'A count below zero, and costs that cancel', target: 'why', exercise: 'negative',
        program: 'BEGIN\n  LOOP -2\n    OP 1\n  END\n  LOOP n\n    OP 1\n  END\n  LOOP n\n    OP -1\n  END\n  OP 5\nEND\n',
        text: 'The analyser multiplies by a count as written, even below zero, and adds costs below zero too. The two loops over n add 1 and take 1 away: they cancel, and the sum says so.',
    },
    {
        id: 'tree', title: 'What the tree and the two listings show', target: 'tree', exercise: 'the-example',
        program: 'BEGIN\n  LOOP n\n    LOOP n\n      OP 1\n    END\n    OP 4\n  END\n  LOOP 3\n    OP 2\n  END\nEND\n',
        text: 'In the tree and the listings, Stmtlist is one link of a list: its statement below it, the rest of the list to its right. LOOP-Stmt1 is a loop over n, LOOP-Stmt2 a loop of a count, OP-Stmt an operation. Postorder lists a node after all it holds; inorder lists a list\'s statement before its link.',
    },
    {
        id: 'exact', title: 'Where the figures stop being exact', target: 'report', exercise: 'write-half',
        program: 'BEGIN\n  LOOP n\n    OP 16777217\n  END\nEND\n',
        text: 'The analyser keeps its figures in single precision: about seven digits. 16777217 has eight, and the nearest figure it can hold is one less. A figure past about 3.4 × 10^38 overflows and prints as inf: try OP 1e39.',
    },
];

// The lesson of an id, or undefined.
export const lessonOf = (id) => LESSONS.find((lesson) => lesson.id === id);

// The key of a lesson's progress in the exercises' progress map.
export const lessonKey = (id) => `lesson:${id}`;

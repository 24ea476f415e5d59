#include "driver/run.h"

#include "analysis/parse.h"
#include "analysis/tree.h"
#include "output/exit.h"
#include "output/output.h"
#include "reader/token.h"
#include "report/complexity.h"
#include "report/listing.h"

void loopcost_run()
{
    token_prime();
    ParseResult program = parse_program();
    // the input goes on just after the closing END
    token_give_back();
    // the report is whole or absent: nothing is allocated once it has begun
    print_reserve(program.depth);
    print_complexity(program.cost);
    print_listings(program.root);
    stmt_tree_free();
    print_release();
    token_release();
    loopcost_exit(0);
}

void loopcost_reset(int in_fd, int out_fd)
{
    token_reset(in_fd);
    out_set_fd(out_fd);
    parse_release();
    print_release();
    stmt_tree_free();
}

#include "driver/run.h"

#include "analysis/parse.h"
#include "analysis/tree.h"
#include "common/output.h"
#include "reader/token.h"
#include "report/complexity.h"
#include "report/listing.h"

void loopcost_run()
{
    StmtNode* root = nullptr;
    token_prime();
    CostPoly poly = parse_program(&root);
    print_complexity(poly);
    print_listings(root);
    stmt_tree_free(root);
    token_release();
    loopcost_exit(0);
}

/*
 * Default batch: makes each call in turn through the virtual methods a database implements.
 */
#include "Db.h"

std::vector<Db::Result> Db::RunAll(const std::vector<Call>& calls) {
    std::vector<Result> out;
    out.reserve(calls.size());
    for (const Call& c : calls) {
        Result r;
        if (c.kind == Call::Kind::Begin) {
            Begin();
        } else if (c.kind == Call::Kind::Commit) {
            Commit();
        } else {
            r.rows = Run(c.name, c.params);
            // Read before the next Run replaces the count.
            r.changed = Changed();
        }
        // Begin and Commit add an empty result, keeping indexes matched.
        out.push_back(std::move(r));
    }
    return out;
}

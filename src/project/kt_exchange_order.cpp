#include "project/kt_exchange_order.h"

#include <algorithm>
#include <numeric>

namespace {

// Counts over positions 0..n-1, with prefix sums and the search for the position of a given rank.
class Fenwick {
public:
    explicit Fenwick(size_t n) : tree_(n + 1, 0) {}

    void Add(size_t i, int64_t v) {
        for (size_t k = i + 1; k < tree_.size(); k += k & (~k + 1)) tree_[k] += v;
    }
    // Sum over 0..i-1.
    int64_t Prefix(size_t i) const {
        int64_t s = 0;
        for (size_t k = i; k > 0; k -= k & (~k + 1)) s += tree_[k];
        return s;
    }
    // The position holding the element of rank r (0-based) among the counted ones.
    size_t FindRank(int64_t r) const {
        size_t at = 0;
        size_t step = 1;
        while (step * 2 < tree_.size()) step *= 2;
        for (; step > 0; step /= 2) {
            if (at + step < tree_.size() && tree_[at + step] <= r) {
                at += step;
                r -= tree_[at];
            }
        }
        return at;
    }

private:
    std::vector<int64_t> tree_;
};

}  // namespace

std::vector<size_t> KtExchangeSortOrder(std::span<const int64_t> keys) {
    const size_t n = keys.size();
    std::vector<size_t> byKey(n);
    std::iota(byKey.begin(), byKey.end(), size_t(0));
    std::stable_sort(byKey.begin(), byKey.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });

    std::vector<size_t> result;
    result.reserve(n);
    Fenwick smaller(n);  // original positions of the elements of smaller keys than the current group
    std::vector<int64_t> turns;
    std::vector<size_t> place;
    for (size_t start = 0; start < n;) {
        size_t end = start;
        while (end < n && keys[byKey[end]] == keys[byKey[start]]) ++end;
        const std::span<const size_t> group(byKey.data() + start, end - start);  // original order
        const size_t m = group.size();

        // turns[j]: smaller elements between group[j] and group[j + 1] (after the last one for j = m - 1).
        turns.assign(m, 0);
        for (size_t j = 0; j < m; ++j) {
            const size_t next = j + 1 < m ? group[j + 1] : n;
            turns[j] = smaller.Prefix(next) - smaller.Prefix(group[j] + 1);
        }
        // Undo the queue's history from its final state: the queue of j + 1 elements turned turns[j] times
        // after group[j] joined it at its back (just before the head).
        Fenwick alive(m);
        for (size_t i = 0; i < m; ++i) alive.Add(i, 1);
        place.assign(m, 0);
        int64_t head = 0;
        for (size_t j = m - 1; j > 0; --j) {
            const int64_t size = static_cast<int64_t>(j + 1);
            head = ((head - turns[j] % size) % size + size) % size;
            const int64_t rank = (head - 1 + size) % size;
            const size_t at = alive.FindRank(rank);
            place[j] = at;
            alive.Add(at, -1);
            if (rank < head) --head;
        }
        place[0] = alive.FindRank(0);

        const size_t base = result.size();
        result.resize(base + m);
        for (size_t j = 0; j < m; ++j) result[base + place[j]] = group[j];
        for (size_t j = 0; j < m; ++j) smaller.Add(group[j], 1);
        start = end;
    }
    return result;
}

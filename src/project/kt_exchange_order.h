// The order of the stage timeline's exchange sort ("for each j, for each later k, swap when k comes before
// j"), computed in O(n log n). Replays depend on how that sort orders events of equal keys, and it is not
// stable; running it directly takes quadratic time, which a stage of many events turns into a stall.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The permutation the exchange sort gives for `keys` when k comes before j exactly when keys[k] < keys[j]:
// result[i] is the index of the element that ends at position i.
//
// How equal keys end up: the elements of keys up to some w, in their original order, move among themselves
// exactly as the sort moves them in that shorter list, in which w is the largest key. There an element of
// key w moves only from the front of the unsorted part, to just behind the run of w-keyed elements that
// follows it, taking the place of the first smaller element (which leaves). So the w-keyed elements form a
// queue that turns once per smaller element after the first of them, and takes each further w-keyed element
// in at its back; the turns are undone backwards with an order-statistics tree.
std::vector<size_t> KtExchangeSortOrder(std::span<const int64_t> keys);

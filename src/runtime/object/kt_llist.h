// The ordered child list of a character: nodes between two sentinels, in ascending key (child priority)
// order, equal keys in insertion order. The list owns its nodes (never the characters they name).
#pragma once

#include <cstdint>

class HN_OBJECT;

class KT_LLIST {
public:
    struct NODE {
        NODE* next = nullptr;
        NODE* prev = nullptr;
        HN_OBJECT* object = nullptr;
        int32_t key = 0;
    };

    KT_LLIST();
    virtual ~KT_LLIST();
    KT_LLIST(const KT_LLIST&) = delete;
    KT_LLIST& operator=(const KT_LLIST&) = delete;

    // Places a node before the first node whose key is greater than `key`.
    void Insert(HN_OBJECT* object, int32_t key);
    // Frees every node.
    void Clear();
    // Frees the nodes whose character satisfies `pred`.
    template <typename F>
    void RemoveWhere(F&& pred) {
        for (NODE* n = front_.next; n != &back_;) {
            NODE* next = n->next;
            if (pred(n->object)) {
                n->prev->next = next;
                next->prev = n->prev;
                delete n;
                --count_;
            }
            n = next;
        }
    }
    int32_t Count() const { return count_; }

    // Iteration: for (auto* n = list.First(); n != list.End(); n = n->next).
    const NODE* First() const { return front_.next; }
    const NODE* End() const { return &back_; }

private:
    NODE front_;
    NODE back_;
    int32_t count_ = 0;
};

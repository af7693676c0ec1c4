/*
 * Keeps nodes sorted by key between sentinels keyed INT32_MIN and INT32_MAX. Insert walks past
 * every key no greater than its own, so equal keys stay in insertion order.
 */
#include "runtime/object/kt_llist.h"

#include <climits>

KT_LLIST::KT_LLIST() {
    front_.key = INT32_MIN;
    back_.key = INT32_MAX;
    front_.next = &back_;
    back_.prev = &front_;
}

KT_LLIST::~KT_LLIST() {
    Clear();
}

void KT_LLIST::Insert(HN_OBJECT* object, int32_t key) {
    NODE* at = front_.next;
    while (at != &back_ && at->key <= key) at = at->next;
    NODE* node = new NODE;
    node->object = object;
    node->key = key;
    node->next = at;
    node->prev = at->prev;
    at->prev->next = node;
    at->prev = node;
    ++count_;
}

void KT_LLIST::Clear() {
    NODE* n = front_.next;
    while (n != &back_) {
        NODE* next = n->next;
        delete n;
        n = next;
    }
    // Relinking the sentinels leaves an empty list that Insert can use again.
    front_.next = &back_;
    back_.prev = &front_;
    count_ = 0;
}

/*
 * Delivers an event to the listeners registered under its key, then under the same id for each
 * parent type up the tree. Registrations live in m_msgMap as one list per key; m_posIndex leads
 * from a listener to its registrations, and m_toRemove holds the marked ones in the order they
 * were marked. A registration is entered in both maps when added, and no index record may outlive
 * its list node. The Operation functor decides whether a listener's answer can stop the firing.
 */
#pragma once
// One channel's registry of listeners by (source type, message id, source).
// Removal only marks a registration; CheckRemove erases marked ones later, so listeners
// may add and remove registrations from inside their callbacks.
#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "Event/IEventServer.h"
#include "ITrace.h"
#include "XProfilerMgr.h"

struct MsgRegKey {
    void* src;      // null: every source of the type
    uint32_t word;  // (source type << 24) | message id

    // Type 3 with id 258 gives 0x03000102. Bits of the type above the eighth are shifted out and
    // the id keeps its low 16, so the fields never overlap.
    MsgRegKey(int srcType, void* source, int msgId)
        : src(source), word((static_cast<uint32_t>(srcType) << 24) | static_cast<uint16_t>(msgId)) {}
    bool operator==(const MsgRegKey& o) const { return src == o.src && word == o.word; }
};

struct hash_regkey {
    size_t operator()(const MsgRegKey& k) const {
        // On 64-bit builds the pointer's upper half is dropped; keys that then collide are told
        // apart by operator==.
        return k.word ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(k.src));
    }
};

template <class Listener>
struct HandlerData {
    Listener* listener;
    uint8_t removed;
    // A count, not a flag: a callback may fire the same event and enter its own registration
    // again.
    int32_t busy;

    bool operator==(const HandlerData& o) const {
        return listener == o.listener && removed == o.removed && busy == o.busy;
    }
};

// The per-key handler lists are node lists, so a position stays valid until its own
// registration is erased.
template <class Listener>
struct HandlerPos {
    MsgRegKey key;
    typename std::list<HandlerData<Listener>>::iterator pos;
};

struct OnVote {
    bool operator()(IVoteListener* l, XEvent* e) const { return l ? l->OnVoteEvent(e) : false; }
};
struct OnAction {
    bool operator()(IActionListener* l, XEvent* e) const {
        if (!l) return false;
        l->OnActionEvent(e);
        return true;
    }
};
struct OnEvent {
    bool operator()(IEventListener* l, XEvent* e) const {
        if (!l) return false;
        l->OnResponseEvent(e);
        return true;
    }
};

template <class Handler, class Operation>
class MsgHandlerQueue {
public:
    typedef HandlerData<Handler> Data;
    typedef std::list<Data> DataList;
    typedef HandlerPos<Handler> Pos;

    MsgHandlerQueue() : m_posIndex(11), m_msgMap(11) {}

    // With type 9 under top-level type 5 and a source given, the order is (9, source), (9, null),
    // (5, source), (5, null). The first false ends it, and an event nobody listens to gives true.
    bool Fire(XEvent* event) {
        int type = event->srcType;
        void* src = event->src;
        const int msgId = event->msgId;
        for (;;) {
            // Without a source this key would equal the next one and its listeners would be called
            // twice.
            if (src && !__Fire(MsgRegKey(type, src, msgId), event)) return false;
            if (!__Fire(MsgRegKey(type, nullptr, msgId), event)) return false;
            type = type > 254 ? 0 : g_MsgParentTypeTable[type];
            if (type == 0) return true;
        }
    }

    bool AddMsgHandler(int srcType, void* src, int msgId, Handler* handler, const char* desc) {
        if (!handler) return false;
        if (!desc) desc = "";
        MsgRegKey key(srcType, src, msgId);
        DataList& list = m_msgMap[key];
        // A marked registration is no duplicate, so a listener can register again before
        // CheckRemove has erased the old node.
        for (const Data& d : list) {
            if (d.listener == handler && !d.removed) {
                if (g_pTrace)
                    g_pTrace->TraceErrorLn(" duplicate handler!!! srctype= %d, srcid= %d, msgid = %d ,%s", srcType,
                                           src, msgId, desc);
                return false;
            }
        }
        // Newest first; a firing already walking this list goes forward and so does not reach the
        // new node.
        list.push_front(Data{handler, 0, 0});
        __AddFastIndex(handler, Pos{key, list.begin()});
        return true;
    }

    void RemoveMsgHandler(int srcType, void* src, int msgId, Handler* handler) {
        MsgRegKey key(srcType, src, msgId);
        auto it = m_msgMap.find(key);
        if (it == m_msgMap.end()) return;
        for (auto pos = it->second.begin(); pos != it->second.end(); ++pos) {
            if (pos->listener == handler && !pos->removed) {
                pos->removed = 1;
                m_toRemove.push_back(Pos{key, pos});
                return;
            }
        }
    }

    void RemoveAllHandler(Handler* handler) {
        auto it = m_posIndex.find(handler);
        if (it == m_posIndex.end()) return;
        for (Pos& p : it->second) {
            // One marked by RemoveMsgHandler already waits in m_toRemove; a second entry would
            // erase its node twice.
            if (!p.pos->removed) {
                p.pos->removed = 1;
                m_toRemove.push_back(p);
            }
        }
        m_posIndex.erase(it);
    }

    // Erases the older half of the marked registrations (none while only one waits).
    void CheckRemove() {
        const size_t n = m_toRemove.size();
        if (n == 0) return;
        // Rounds down: of five waiting and none busy, successive passes erase two, one and one,
        // and the last stays until more arrive.
        const size_t limit = n * 50 / 100;
        if (limit == 0) return;
        ScopeProfile scope("rmv_event", 0);
        size_t done = 0;
        auto pending = m_toRemove.begin();
        while (pending != m_toRemove.end() && done < limit) {
            auto keyIt = m_msgMap.find(pending->key);
            if (keyIt == m_msgMap.end() || pending->pos->busy != 0) {
                ++pending;  // still being called: erased by a later tick
                continue;
            }
            // The index record goes first, because finding it compares positions and erasing the
            // node makes pos invalid.
            __RemoveFastIndex(pending->pos->listener, *pending);
            keyIt->second.erase(pending->pos);
            if (keyIt->second.empty()) m_msgMap.erase(keyIt);
            pending = m_toRemove.erase(pending);
            ++done;
        }
    }

    void Dump() {
        if (g_pTrace)
            g_pTrace->TraceLn("MsgHandlerMapSize %d BucketSize %d, HandlerPosMapSize %d BucketSize %d, ToRemoveSize %d ",
                              m_msgMap.size(), m_msgMap.bucket_count(), m_posIndex.size(),
                              m_posIndex.bucket_count(), m_toRemove.size());
    }

    size_t PendingRemoveCount() const { return m_toRemove.size(); }
    size_t KeyCount() const { return m_msgMap.size(); }
    size_t IndexedCount(Handler* handler) const {
        auto it = m_posIndex.find(handler);
        return it == m_posIndex.end() ? 0 : it->second.size();
    }

private:
    bool __Fire(const MsgRegKey& key, XEvent* event) {
        auto it = m_msgMap.find(key);
        if (it == m_msgMap.end()) return true;
        // A callback may add keys and rehash m_msgMap; that invalidates the iterator, but not the
        // list, which this loop bound once at its start.
        for (Data& d : it->second) {
            // Raised before the call so that a CheckRemove run from the callback keeps this node,
            // which the loop still needs to step on.
            ++d.busy;
            bool ok = true;
            if (!d.removed) ok = m_op(d.listener, event);
            --d.busy;
            if (!ok) return false;
        }
        return true;
    }

    void __AddFastIndex(Handler* handler, const Pos& pos) { m_posIndex[handler].push_back(pos); }

    // Drops exactly the index record of this registration (same key, same position).
    void __RemoveFastIndex(Handler* handler, const Pos& pos) {
        auto it = m_posIndex.find(handler);
        if (it == m_posIndex.end()) return;
        for (auto rec = it->second.begin(); rec != it->second.end(); ++rec) {
            // Keys are compared first, since positions may only be compared within one list.
            if (rec->key == pos.key && rec->pos == pos.pos) {
                it->second.erase(rec);
                break;
            }
        }
        if (it->second.empty()) m_posIndex.erase(it);
    }

    std::unordered_map<Handler*, std::list<Pos>> m_posIndex;
    std::unordered_map<MsgRegKey, DataList, hash_regkey> m_msgMap;
    Operation m_op;
    std::vector<Pos> m_toRemove;
};

#pragma once

#include <utility>

// One reference on a Coin node (or any type with ref() and unref()): taken when the holder gets the
// node, given back when it lets go of it, so that the node lives at least as long as the holder. A
// node whose count falls to 0 is deleted by Coin. Copies hold a reference each. Converts to a plain
// pointer for Coin's own functions.
template <class T>
class NodeRef
{
public:
    NodeRef() = default;
    explicit NodeRef(T* node) : node(node) { acquire(); }
    NodeRef(NodeRef const& other) : NodeRef(other.node) {}
    NodeRef(NodeRef&& other) noexcept : node(std::exchange(other.node, nullptr)) {}
    NodeRef& operator=(NodeRef other) noexcept
    {
        std::swap(node, other.node);
        return *this;
    }
    ~NodeRef() { release(); }

    // Holds the given node (or none) instead.
    void reset(T* newNode = nullptr) { *this = NodeRef(newNode); }

    T* get() const { return node; }
    T* operator->() const { return node; }
    T& operator*() const { return *node; }
    operator T*() const { return node; }

private:
    void acquire()
    {
        if (node)
            node->ref();
    }
    void release()
    {
        if (node)
            node->unref();
    }

    T* node = nullptr;
};

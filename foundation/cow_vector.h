#pragma once
/** @file cow_vector.h TCowVector: a vector whose copies share their elements until one of them is changed
 *  (copy on write). Pieces copied for undo and vehicles copied for trains share their accessory records
 *  this way: only the groups a copy really changes get their own records. */
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

/**
 * A std::vector with shared storage. Reading through a const object never copies; every non-const
 * access (non-const operator[], at, front, back, begin, end, data and every change) first gives the
 * object its own storage when another copy shares it. A reference or iterator taken through non-const
 * access stays valid only until the object is copied: write through it before copying, never after.
 * Not for concurrent writers of copies that share storage (all users change pieces on one thread).
 */
template <class T>
class TCowVector {
public:
    using TStore = std::vector<T>;
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T &;
    using const_reference = const T &;
    using iterator = typename TStore::iterator;
    using const_iterator = typename TStore::const_iterator;

    TCowVector() = default;
    TCowVector(std::initializer_list<T> items) : Store(Make(items)) {}
    explicit TCowVector(size_type count) : Store(std::make_shared<TStore>(count)) {}
    TCowVector(size_type count, const T &value) : Store(std::make_shared<TStore>(count, value)) {}
    template <class It>
    TCowVector(It first, It last) : Store(std::make_shared<TStore>(first, last)) {}
    /** Takes a vector's elements. */
    TCowVector(TStore items) : Store(std::make_shared<TStore>(std::move(items))) {}

    // ---- reading: never copies ----
    size_type size() const { return Store ? Store->size() : 0; }
    bool empty() const { return size() == 0; }
    const T &operator[](size_type i) const { return (*Store)[i]; }
    const T &at(size_type i) const { return Read().at(i); }
    const T &front() const { return Store->front(); }
    const T &back() const { return Store->back(); }
    const_iterator begin() const { return Read().begin(); }
    const_iterator end() const { return Read().end(); }
    const_iterator cbegin() const { return Read().begin(); }
    const_iterator cend() const { return Read().end(); }
    const T *data() const { return Store ? Store->data() : nullptr; }
    /** Returns the elements as a plain vector (read only). */
    const TStore &Items() const { return Read(); }
    /** Returns whether both share one storage (for tests and memory figures). */
    bool SharesWith(const TCowVector &other) const { return Store && Store == other.Store; }
    /** Returns how many copies share this storage; 0 when there is none. */
    long ShareCount() const { return Store ? Store.use_count() : 0; }

    // ---- writing: gives this copy its own storage first ----
    T &operator[](size_type i) { return Write()[i]; }
    T &at(size_type i) { return Write().at(i); }
    T &front() { return Write().front(); }
    T &back() { return Write().back(); }
    iterator begin() { return Write().begin(); }
    iterator end() { return Write().end(); }
    T *data() { return Write().data(); }
    /** Returns the elements for change. */
    TStore &Edit() { return Write(); }

    void push_back(const T &value) { Write().push_back(value); }
    void push_back(T &&value) { Write().push_back(std::move(value)); }
    template <class... Args>
    T &emplace_back(Args &&...args) { return Write().emplace_back(std::forward<Args>(args)...); }
    void pop_back() { Write().pop_back(); }
    void clear() { Store.reset(); }
    void reserve(size_type n) { Write().reserve(n); }
    void resize(size_type n) { Write().resize(n); }
    void resize(size_type n, const T &value) { Write().resize(n, value); }
    void assign(size_type n, const T &value) { Write().assign(n, value); }
    template <class It>
    void assign(It first, It last) { Write().assign(first, last); }

    // Positions are taken as offsets before the storage is separated, so an iterator from begin()
    // or cbegin() of this object stays meaningful.
    iterator insert(const_iterator pos, const T &value)
    {
        const difference_type at = Offset(pos);
        return Write().insert(Write().begin() + at, value);
    }
    template <class It>
    iterator insert(const_iterator pos, It first, It last)
    {
        const difference_type at = Offset(pos);
        TStore &w = Write();
        return w.insert(w.begin() + at, first, last);
    }
    iterator erase(const_iterator pos)
    {
        const difference_type at = Offset(pos);
        TStore &w = Write();
        return w.erase(w.begin() + at);
    }
    iterator erase(const_iterator first, const_iterator last)
    {
        const difference_type a = Offset(first), b = Offset(last);
        TStore &w = Write();
        return w.erase(w.begin() + a, w.begin() + b);
    }

    bool operator==(const TCowVector &other) const
    {
        return Store == other.Store || Read() == other.Read();
    }

private:
    static std::shared_ptr<TStore> Make(std::initializer_list<T> items)
    {
        return std::make_shared<TStore>(items);
    }
    const TStore &Read() const
    {
        static const TStore None;
        return Store ? *Store : None;
    }
    TStore &Write()
    {
        if (!Store)
            Store = std::make_shared<TStore>();
        else if (Store.use_count() > 1)
            Store = std::make_shared<TStore>(*Store);
        return *Store;
    }
    difference_type Offset(const_iterator pos) const { return Store ? pos - Store->cbegin() : 0; }

    std::shared_ptr<TStore> Store; // none while empty
};

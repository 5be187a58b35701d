#pragma once

#include <algorithm>
#include <utility>
#include <vector>

// A vector of items that tells its observers of every change, after the
// change, in the order they subscribed. Observers are notified from a copy of
// the observer list taken when the notification begins, so one that
// unsubscribes itself (or another) during its callback leaves the walk
// intact. Neither items nor observers are owned.
template <class T>
class PLXObservableCollection {
public:
    // What one change did: action 0 add, 2 remove, 4 reset (1 and 3 are
    // never produced); a starting index is -1 when its items are empty,
    // except for a reset, whose old starting index is 0.
    struct CollectionChangedArgs {
        PLXObservableCollection* m_pSender;
        int m_iAction;
        std::vector<T> m_NewItems;
        int m_iNewStartingIndex;
        std::vector<T> m_OldItems;
        int m_iOldStartingIndex;
    };

    class Observer {
    public:
        virtual ~Observer() {}
        virtual void OnObservableCollectionChanged(const CollectionChangedArgs& args) = 0;
    };

    enum : int { ACTION_ADD = 0, ACTION_REMOVE = 2, ACTION_RESET = 4 };

    void Add(const T& item) {
        CollectionChangedArgs args{this, ACTION_ADD, {item}, static_cast<int>(m_Items.size()), {}, -1};
        m_Items.push_back(item);
        Notify(args);
    }
    void Add(T&& item) { Add(static_cast<const T&>(item)); }

    // False, with no notification, when the item is not there.
    bool Remove(const T& item) {
        const auto it = std::find(m_Items.begin(), m_Items.end(), item);
        if (it == m_Items.end()) return false;
        CollectionChangedArgs args{this, ACTION_REMOVE, {}, -1, {item}, static_cast<int>(it - m_Items.begin())};
        m_Items.erase(it);
        Notify(args);
        return true;
    }

    // Notifies even when the collection was empty.
    void Clear() {
        CollectionChangedArgs args{this, ACTION_RESET, {}, -1, m_Items, 0};
        m_Items.clear();
        Notify(args);
    }

    void Subscribe(Observer* pObserver) { m_Observers.push_back(pObserver); }
    // Removes every occurrence, keeping the order of the rest.
    void Unsubscribe(Observer* pObserver) {
        m_Observers.erase(std::remove(m_Observers.begin(), m_Observers.end(), pObserver), m_Observers.end());
    }

    std::vector<T>& GetItems() { return m_Items; }
    const std::vector<T>& GetItems() const { return m_Items; }
    size_t Size() const { return m_Items.size(); }
    const std::vector<Observer*>& GetObservers() const { return m_Observers; }

private:
    void Notify(const CollectionChangedArgs& args) {
        const std::vector<Observer*> observers = m_Observers;
        for (Observer* pObserver : observers) pObserver->OnObservableCollectionChanged(args);
    }

    std::vector<T> m_Items;
    std::vector<Observer*> m_Observers;
};

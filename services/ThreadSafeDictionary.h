#pragma once

#include "services/QorlDispatchQueue.h"

#include <QHashFunctions>
#include <QString>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

// A key-to-value map that any thread may read and change. Reads run beside each other; a change runs alone and
// is visible to every read that starts after it returned. Iterate over a snapshot: positions of a map that
// other threads change would go stale between steps.
template <typename Key, typename Value, typename Hash = std::hash<Key>> class ThreadSafeDictionary {
public:
    using Map = std::unordered_map<Key, Value, Hash>;

    ThreadSafeDictionary()
        : m_concurrentQueue(QStringLiteral("com.Quorlane.ThreadSafeDictionary"))
    {
    }
    ThreadSafeDictionary(const ThreadSafeDictionary&) = delete;
    ThreadSafeDictionary& operator=(const ThreadSafeDictionary&) = delete;

    const QString& label() const { return m_concurrentQueue.label(); }

    std::optional<Value> get(const Key& key) const
    {
        QorlDispatchQueue::SharedHold hold(m_concurrentQueue);
        const auto found = m_dictionary.find(key);
        if (found == m_dictionary.end())
            return std::nullopt;
        return found->second;
    }

    // Stores the value under the key, or removes the key when no value is given.
    void set(const Key& key, std::optional<Value> value)
    {
        QorlDispatchQueue::ExclusiveHold hold(m_concurrentQueue);
        if (value)
            m_dictionary.insert_or_assign(key, std::move(*value));
        else
            m_dictionary.erase(key);
    }

    // Reads, edits and writes back in one exclusive step, so no change from another thread is lost in between.
    // The edit gets no value for a missing key; leaving none there removes the key.
    void modify(const Key& key, const std::function<void(std::optional<Value>&)>& edit)
    {
        QorlDispatchQueue::ExclusiveHold hold(m_concurrentQueue);
        const auto found = m_dictionary.find(key);
        std::optional<Value> value;
        if (found != m_dictionary.end())
            value = std::move(found->second);
        edit(value);
        if (value)
            m_dictionary.insert_or_assign(key, std::move(*value));
        else if (found != m_dictionary.end())
            m_dictionary.erase(found);
    }

    std::vector<Key> keys() const
    {
        QorlDispatchQueue::SharedHold hold(m_concurrentQueue);
        std::vector<Key> result;
        result.reserve(m_dictionary.size());
        for (const auto& entry : m_dictionary)
            result.push_back(entry.first);
        return result;
    }

    void removeAll()
    {
        QorlDispatchQueue::ExclusiveHold hold(m_concurrentQueue);
        m_dictionary.clear();
    }

    // A copy of every (key, value) pair, taken in one read.
    Map snapshot() const
    {
        QorlDispatchQueue::SharedHold hold(m_concurrentQueue);
        return m_dictionary;
    }

    std::size_t count() const
    {
        QorlDispatchQueue::SharedHold hold(m_concurrentQueue);
        return m_dictionary.size();
    }

    bool isEmpty() const { return count() == 0; }

private:
    Map m_dictionary;
    mutable QorlDispatchQueue m_concurrentQueue;
};

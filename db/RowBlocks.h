#pragma once
// Rows by place, kept in blocks made as a row of theirs is first written: a long list
// paged to its end costs only the blocks of the rows read. An unwritten row reads empty.
#include <QVector>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

template <typename T>
class RowBlocks {
public:
    static constexpr qsizetype kBlock = 256;
    RowBlocks() = default;
    RowBlocks(RowBlocks&& other) noexcept
        : m_blocks(std::move(other.m_blocks)), m_size(std::exchange(other.m_size, 0)) {}
    RowBlocks& operator=(RowBlocks&& other) noexcept {
        m_blocks = std::move(other.m_blocks);
        m_size = std::exchange(other.m_size, 0);
        return *this;
    }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    void clear() {
        m_blocks.clear();
        m_size = 0;
    }
    // Rows past the size are unwritten again when it grows back.
    void resize(qsizetype n) {
        if (n < m_size) {
            m_blocks.resize(size_t((n + kBlock - 1) / kBlock));
            if (n % kBlock && m_blocks.back())
                std::fill(m_blocks.back()->begin() + n % kBlock, m_blocks.back()->end(), T());
        }
        m_blocks.resize(size_t((n + kBlock - 1) / kBlock));
        m_size = n;
    }
    const T& operator[](qsizetype i) const {
        static const T none;
        const auto& b = m_blocks[size_t(i / kBlock)];
        return b ? (*b)[size_t(i % kBlock)] : none;
    }
    T& operator[](qsizetype i) {
        auto& b = m_blocks[size_t(i / kBlock)];
        if (!b) b = std::make_unique<std::array<T, kBlock>>();
        return (*b)[size_t(i % kBlock)];
    }
    RowBlocks& operator+=(const QVector<T>& more) {
        qsizetype at = m_size;
        resize(m_size + more.size());
        for (const T& v : more) (*this)[at++] = v;
        return *this;
    }
    RowBlocks& operator=(QVector<T>&& all) {
        clear();
        resize(all.size());
        for (qsizetype i = 0; i < all.size(); ++i) (*this)[i] = std::move(all[i]);
        return *this;
    }
    // n unwritten rows at `at`, the rows from there on moved past them.
    void insertEmpty(qsizetype at, qsizetype n) {
        const qsizetype old = m_size;
        resize(m_size + n);
        for (qsizetype i = old - 1; i >= at; --i) {
            if (!m_blocks[size_t(i / kBlock)]) continue;
            T& from = (*this)[i];
            (*this)[i + n] = std::move(from);
            from = T();
        }
    }
    // The n rows at `at` removed, the rows after them moved up.
    void remove(qsizetype at, qsizetype n) {
        for (qsizetype i = at + n; i < m_size; ++i) {
            if (!m_blocks[size_t(i / kBlock)]) {
                if (m_blocks[size_t((i - n) / kBlock)]) (*this)[i - n] = T();
                continue;
            }
            (*this)[i - n] = std::move((*this)[i]);
        }
        resize(m_size - n);
    }
    bool operator==(const QVector<T>& other) const {
        if (other.size() != m_size) return false;
        for (qsizetype i = 0; i < m_size; ++i)
            if (!((*this)[i] == other[i])) return false;
        return true;
    }

private:
    std::vector<std::unique_ptr<std::array<T, kBlock>>> m_blocks;
    qsizetype m_size = 0;
};

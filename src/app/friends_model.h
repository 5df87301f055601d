// The rows of the main window's friends list: the friend's name and a status
// text, keyed by the roster item's address. Read-only for the view.
#pragma once

#include <QAbstractTableModel>

#include <string>
#include <vector>

namespace qv {

class FriendsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Row of the entry for jid, or -1.
    int find(const std::string& jid) const;
    // Sets the entry's texts, appending it when it is missing; returns its row.
    int put(const std::string& jid, const std::string& caption, const std::string& status);
    void remove(const std::string& jid);
    void clear();
    const std::string& jidAt(int row) const { return m_rows.at(std::size_t(row)).jid; }
    QString captionAt(int row) const { return m_rows.at(std::size_t(row)).caption; }
    QString statusAt(int row) const { return m_rows.at(std::size_t(row)).status; }

    static constexpr int JidRole = Qt::UserRole + 1;

private:
    struct Row {
        std::string jid;
        QString caption;
        QString status;
    };
    std::vector<Row> m_rows;
};

} // namespace qv

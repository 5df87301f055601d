/*
 * Backs the friends list view with a flat table of rows kept in the order they were added: two
 * columns (caption and status), with the jid returned under JidRole. put and remove find a row by
 * a linear search through find. They wrap each change in the model's begin and end notifications,
 * so attached views stay in step. clear resets the whole model at once.
 */
#include "app/friends_model.h"

namespace qv {

int FriendsModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has children, so any valid parent reports zero rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FriendsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant FriendsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    if (role == JidRole)
        return QString::fromStdString(row.jid);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return index.column() == 0 ? row.caption : row.status;
    return {};
}

Qt::ItemFlags FriendsModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

int FriendsModel::find(const std::string& jid) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].jid == jid)
            return int(i);
    return -1;
}

int FriendsModel::put(const std::string& jid, const std::string& caption, const std::string& status)
{
    int row = find(jid);
    if (row < 0) {
        row = int(m_rows.size());
        beginInsertRows({}, row, row);
        m_rows.push_back({jid, {}, {}});
        endInsertRows();
    }
    Row& r = m_rows[std::size_t(row)];
    r.caption = QString::fromStdString(caption);
    r.status = QString::fromStdString(status);
    // Emitted for a new row too, because the row was inserted with empty texts and only filled in
    // afterwards.
    emit dataChanged(index(row, 0), index(row, 1));
    return row;
}

void FriendsModel::remove(const std::string& jid)
{
    const int row = find(jid);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void FriendsModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

} // namespace qv

#pragma once

#include <QColor>
#include <QHash>
#include <QIdentityProxyModel>

// A model's rows with the text of some columns in a colour of their own, on
// screen and in print alike.
class ColumnColours : public QIdentityProxyModel {
public:
    ColumnColours(QAbstractItemModel *source, const QHash<int, QColor> &colours, QObject *parent)
        : QIdentityProxyModel(parent), colours_(colours)
    {
        setSourceModel(source);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::ForegroundRole) {
            const auto it = colours_.constFind(index.column());
            if (it != colours_.constEnd())
                return *it;
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    QHash<int, QColor> colours_;
};

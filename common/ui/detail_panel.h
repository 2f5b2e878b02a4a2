#pragma once

#include <QList>
#include <QWidget>

class QAbstractItemModel;
class QFormLayout;
class QLineEdit;
class TileGrid;

// Read-only fields that show columns of the model row under a tile grid's
// cursor, emptied when the grid has no tile.
class DetailPanel : public QWidget {
    Q_OBJECT
public:
    explicit DetailPanel(QWidget *parent = nullptr);

    // Adds a field for `column` of the model; returns its edit (objectName
    // set when given).
    QLineEdit *addField(const QString &label, int column, const QString &objectName = {});
    void bind(TileGrid *grid);
    void showRow(int row);

    int fieldCount() const { return int(fields_.size()); }
    QString fieldText(int field) const;

private:
    struct Field {
        int column;
        QLineEdit *edit;
    };
    QFormLayout *form_;
    TileGrid *grid_ = nullptr;
    QList<Field> fields_;
};

#pragma once

#include <QList>
#include <QWidget>

class QAbstractItemModel;
class QGridLayout;
class QLineEdit;
class TileGrid;

// Read-only fields that show columns of the model row under a tile grid's
// cursor, emptied when the grid has no tile. Clicks and double-clicks on a
// field are reported, so a board can act on its detail texts.
class DetailPanel : public QWidget {
    Q_OBJECT
public:
    explicit DetailPanel(QWidget *parent = nullptr);

    // Label and value pairs side by side; set before adding fields.
    void setPairsPerRow(int pairs) { pairsPerRow_ = pairs; }

    // Adds a field for `column` of the model; returns its edit (objectName
    // set when given).
    QLineEdit *addField(const QString &label, int column, const QString &objectName = {});
    void bind(TileGrid *grid);
    void showRow(int row);

    int fieldCount() const { return int(fields_.size()); }
    QString fieldText(int field) const;
    QLineEdit *fieldEdit(int field) const;

signals:
    void fieldClicked(int field);           // left button released on it
    void fieldActivated(int field);         // double-click

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Field {
        int column;
        QLineEdit *edit;
    };
    QGridLayout *grid_;
    int pairsPerRow_ = 1;
    TileGrid *tiles_ = nullptr;
    QList<Field> fields_;
};

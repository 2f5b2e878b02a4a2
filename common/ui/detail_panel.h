#pragma once

#include <QList>
#include <QWidget>

class QAbstractItemModel;
class QGridLayout;
class QLineEdit;
class TileGrid;

// Read-only fields that show columns of the model row under a tile grid's
// cursor, emptied when the grid has no tile. Clicks and double-clicks on a
// field are reported, so a board can act on its detail texts. A value too
// long for its field is shown cut short with "…", the whole of it as the
// field's tooltip.
class DetailPanel : public QWidget {
    Q_OBJECT
public:
    // A field takes one label and value pair of a row, or a whole row (for
    // values that would not fit half of it: ID numbers, addresses, times).
    enum class Span { Pair, Row };

    explicit DetailPanel(QWidget *parent = nullptr);

    // Label and value pairs side by side; set before adding fields.
    void setPairsPerRow(int pairs) { pairsPerRow_ = pairs; }

    // Adds a field for `column` of the model after the last one; returns its
    // edit (objectName set when given).
    QLineEdit *addField(const QString &label, int column, const QString &objectName = {}, Span span = Span::Pair);
    void bind(TileGrid *grid);
    void showRow(int row);

    int fieldCount() const { return int(fields_.size()); }
    // The whole value, also when the field shows it cut short.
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
        QString text;
    };
    void fitText(const Field &field);

    QGridLayout *grid_;
    int pairsPerRow_ = 1;
    int row_ = 0;           // where the next field goes
    int pair_ = 0;
    TileGrid *tiles_ = nullptr;
    QList<Field> fields_;
};

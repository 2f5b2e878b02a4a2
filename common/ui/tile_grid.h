#pragma once

#include <QHash>
#include <QPixmap>
#include <QSize>
#include <QWidget>

class QAbstractItemModel;
class QListView;
class QMenu;
class QModelIndex;

// A board of equal tiles over a model, one tile per model row: a fixed
// number of columns and visible rows (more rows scroll), a picture chosen
// by the row's state, the caption below it. The current tile drives a
// detail panel; double-click and the pop-up menu act on the current tile.
class TileGrid : public QWidget {
    Q_OBJECT
public:
    explicit TileGrid(QWidget *parent = nullptr);

    void setGeometryInTiles(int columns, int visibleRows, const QSize &tileSize);
    int columns() const { return columns_; }
    int visibleRows() const { return rows_; }
    QSize tileSize() const { return tileSize_; }

    // The grid does not own the model. The caption is the text of
    // `captionColumns` joined by line breaks; the state is the text of
    // `stateColumn` (-1: every tile shows the default picture).
    void setModel(QAbstractItemModel *model, const QList<int> &captionColumns = {0}, int stateColumn = -1);
    QAbstractItemModel *model() const { return model_; }

    void setStatePicture(const QString &state, const QPixmap &picture);
    void setDefaultPicture(const QPixmap &picture);
    QPixmap pictureFor(int row) const;
    QString captionFor(int row) const;

    // Shown on right-click, after the tile under the mouse became current.
    void setContextMenu(QMenu *menu) { menu_ = menu; }
    QMenu *contextMenu() const { return menu_; }

    int count() const;
    int currentRow() const;                 // -1 when there is no tile
    void setCurrentRow(int row);
    QRect tileRect(int row) const;          // in the grid's coordinates
    QListView *view() const { return view_; }

signals:
    void currentRowChanged(int row);
    void tileClicked(int row);
    void tileActivated(int row);            // double-click
    void keyReleased(int row);              // a key let go in the grid; the current row

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectModel();
    void updateViewSize();
    void showMenu(const QPoint &pos);

    QListView *view_;
    QAbstractItemModel *model_ = nullptr;
    QList<int> captionColumns_{0};
    int stateColumn_ = -1;
    QHash<QString, QPixmap> pictures_;
    QPixmap defaultPicture_;
    QMenu *menu_ = nullptr;
    int columns_ = 10;
    int rows_ = 4;
    QSize tileSize_{76, 96};
    int lastRow_ = -1;

    friend class TileDelegate;
};

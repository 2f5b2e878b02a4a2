#pragma once

#include "frontdesk/goods/stay_lines.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class DbSession;
class DetailPanel;
class MessageService;
class QStandardItemModel;
class TForm9;
class TileGrid;

// "房间商品消费点单": the occupied rooms as tiles; opens the goods form for
// the stay of the room chosen.
class TForm50 : public QWidget {
    Q_OBJECT
public:
    TForm50(DbSession &session, MessageService &messages, QWidget *parent = nullptr);
    ~TForm50() override;

    // Asked each time the form is shown: the room made current here (the
    // board's current occupied room).
    void setBoardSelection(std::function<QString()> currentRoom) { boardSelection_ = std::move(currentRoom); }
    // Told the room of the tile made current, so the board follows.
    void setRoomSelected(std::function<void(const QString &room)> handler) { roomSelected_ = std::move(handler); }

    // The button's and the double-click's step: the goods form for the
    // current tile's stay, this form disabled until it closes.
    void openGoodsForm();
    // The goods form, once opened.
    TForm9 *goodsForm() const { return goodsForm_.get(); }
    // The stay of the current tile; none without a tile or a stay.
    std::optional<StayKey> currentStay() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Lists the occupied rooms again, making `room` current where it is
    // listed, else the first.
    void reload(const QString &room);
    QString currentRoom() const;

    DbSession &session_;
    MessageService &messages_;
    std::function<QString()> boardSelection_;
    std::function<void(const QString &)> roomSelected_;
    TileGrid *tiles_;
    QStandardItemModel *model_;
    DetailPanel *detail_;
    // No parent: a window this form owned would be disabled with it.
    std::unique_ptr<TForm9> goodsForm_;
};

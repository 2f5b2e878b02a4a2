/*
 * Builds the front desk's main window and routes its commands to the function forms. Each menu
 * entry becomes a named action; buttons, board and tray look the actions up by name, so one right
 * governs every way to a command. A triggered menu command passes the server and precondition
 * checks in wireFunctionCommands and then runs the opener registered under its name. Forms are
 * made at their first opening, kept in member slots and reused. The board needs a server and may
 * be built only after login, so code that uses it checks for null.
 */
#include "frontdesk/app/main_window.h"

#include "common/clock.h"
#include "common/db/db_error.h"
#include "common/message_service.h"
#include "common/operator_login.h"
#include "common/text/text_formats.h"
#include "common/ui/action_binding.h"
#include "common/ui/cash_panel.h"
#include "common/ui/child_forms.h"
#include "common/ui/message_board.h"
#include "common/ui/signing_units_form.h"
#include "common/ui/window_placement.h"
#include "frontdesk/app/desk_timers.h"
#include "frontdesk/app/main_window_commands.h"
#include "frontdesk/audit/daily_audit_form.h"
#include "frontdesk/board/occupancy_chart.h"
#include "frontdesk/board/room_board.h"
#include "frontdesk/board/shortfall_panel.h"
#include "frontdesk/cards/lock_settings_form.h"
#include "frontdesk/cashdesk/hand_in_form.h"
#include "frontdesk/cashdesk/handover_form.h"
#include "frontdesk/cashdesk/write_off_form.h"
#include "frontdesk/cashdesk/write_off_statistics_form.h"
#include "frontdesk/charges/desk_sale_form.h"
#include "frontdesk/charges/extra_charge_form.h"
#include "frontdesk/charges/occupied_cleaning_form.h"
#include "frontdesk/charges/room_cleaning_form.h"
#include "frontdesk/checkin/check_in_form.h"
#include "frontdesk/checkout/check_out_form.h"
#include "frontdesk/corrections/adjustment_form.h"
#include "frontdesk/desk/command_preconditions.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/goods/breakables_form.h"
#include "frontdesk/goods/goods_catalogue_form.h"
#include "frontdesk/goods/goods_order_form.h"
#include "frontdesk/inhouse/add_room_form.h"
#include "frontdesk/inhouse/card_reissue_form.h"
#include "frontdesk/inhouse/guest_edit_form.h"
#include "frontdesk/inhouse/room_change_form.h"
#include "frontdesk/inhouse/top_up_form.h"
#include "frontdesk/queries/cleaning_query_form.h"
#include "frontdesk/queries/guest_history_form.h"
#include "frontdesk/queries/in_house_list_form.h"
#include "frontdesk/queries/log_queries.h"
#include "frontdesk/queries/reprint_form.h"
#include "frontdesk/queries/sales_queries.h"
#include "frontdesk/queries/stay_queries.h"
#include "frontdesk/reservations/reminder_form.h"
#include "frontdesk/reservations/reservation_form.h"
#include "frontdesk/settings/basic_data_form.h"
#include "frontdesk/settings/phone_billing_form.h"
#include "frontdesk/settings/room_settings_form.h"
#include "frontdesk/settings/room_type_form.h"
#include "frontdesk/statistics/revenue_statistics_form.h"
#include "frontdesk/statistics/settlement_report_form.h"
#include "frontdesk/stay/stay_charge_recompute.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TForm1::TForm1(FrontDeskContext &context, QWidget *parent) : QMainWindow(parent), context_(context)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kTitle);
    setMaximumSize(1024, 733);
    resize(1024, 733);
    // The window takes no input until showAfterLogin enables it.
    setEnabled(false);

    // The menus come first because they create the actions: the toolbar, side buttons, board and
    // tray fetch them by name and use the result at once. In the same way buildStatusCaptions has
    // to run before buildRoomBoard, whose message board reads the operator and role from the
    // caption buttons.
    buildMenus();
    buildToolbar();

    auto *central = new QWidget(this);
    // The board over the full width; below it the occupancy chart (beside
    // the message board) and the side buttons.
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    boardArea_ = new QWidget(central);
    boardArea_->setObjectName(QStringLiteral("roomBoardArea"));
    // The area may stay empty until after login, but its layout has to exist now: buildRoomBoard
    // adds the board to it whenever the server turns up.
    boardArea_->setLayout(new QVBoxLayout);
    boardArea_->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(boardArea_, 1);
    lowerArea_ = new QWidget(central);
    lowerArea_->setObjectName(QStringLiteral("lowerArea"));
    auto *lower = new QHBoxLayout(lowerArea_);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->addWidget(buildSideButtons());
    layout->addWidget(lowerArea_);
    setCentralWidget(central);
    buildStatusCaptions();
    buildRoomBoard();
    buildTrayIcon();
    wireFunctionCommands();
    wireForms();
    // Nothing is allowed before an operator has logged in.
    ApplyOperatorRights(OperatorRoles::Flags{});

    connect(context_.captions, &StatusCaptions::changed, this, &TForm1::updateCaptions);
    updateCaptions();

    // Only prepared here. FrontDeskProgram::start connects and starts it once the cover is shown,
    // so the cover stays for one run of 6000 ms.
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setSingleShot(true);
    timer1_->setInterval(6000);

    // The steps lend the window's widgets to DeskTimers. Those that touch the board or the message
    // board test for null at each call, since both are missing until buildRoomBoard has found a
    // server, and they pick the widgets up without being set again.
    DeskTimerSteps steps;
    steps.setClockCaptions = [this] { setClockCaptions(); };
    steps.refreshRoomBoard = [this] {
        if (board_)
            board_->refreshRoomBoard();
    };
    steps.runShortfallCheck = [this] { runShortfallCheck(); };
    steps.reloadMessageBoard = [this] {
        if (messageBoard_)
            messageBoard_->reload();
    };
    steps.openFormHolders = [this] { return openFormHolders(); };
    // The server is dereferenced unchecked because DeskTimers::fiveSecondTick calls this step only
    // after it has found one.
    steps.tickCashPanel = [this] { cashPanel_->tick(*context_.server); };
    steps.mainWindowVisible = [this] { return isVisible(); };
    steps.disableMainWindow = [this] { setEnabled(false); };
    steps.requestRelogin = [this] { emit reloginRequested(); };
    timers_ = new DeskTimers(context_, std::move(steps), this);

    // The two tickers start at different moments: the clock timer in showAfterLogin, so no
    // automatic audit runs before the first login, the five-second timer already in
    // FrontDeskProgram::start.
    clockTimer_ = new QTimer(this);
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, timers_, &DeskTimers::clockTick);
    fiveSecondTimer_ = new QTimer(this);
    fiveSecondTimer_->setInterval(5000);
    connect(fiveSecondTimer_, &QTimer::timeout, timers_, &DeskTimers::fiveSecondTick);
}

// Walks the entries in order and starts a new menu whenever the title changes. Entries of one menu
// therefore have to stand together: a title that came back later would get a second menu. The
// first title must not be empty, or it would equal the initial currentTitle and leave `current`
// null.
void TForm1::buildMenus()
{
    QMenu *current = nullptr;
    QString currentTitle;
    for (const MenuEntry &e : MainMenuEntries()) {
        const QString title = QString::fromUtf8(e.menu);
        if (title != currentTitle) {
            current = menuBar()->addMenu(title);
            currentTitle = title;
            if (title == QStringLiteral("前台接待 &A")) {
                // Ctrl+Q drops this menu down, as the desk is used to.
                auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
                QAction *menuAction = current->menuAction();
                connect(shortcut, &QShortcut::activated, this, [this, menuAction] { menuBar()->setActiveAction(menuAction); });
            }
        }
        // An entry without a caption is a separator. It gets no action, which is why the other
        // loops over the entries skip it before they look one up.
        if (!e.caption) {
            current->addSeparator();
            continue;
        }
        QAction *action = current->addAction(QString::fromUtf8(e.caption));
        action->setObjectName(QString::fromLatin1(e.action));
        if (e.key)
            action->setShortcut(QKeySequence(e.key));
        // The object name doubles as the key, so the names in the toolbar, side button and board
        // tables have to match the entry's action name exactly.
        actions_.insert(action->objectName(), action);
    }
    // Refresh is made apart from the menu entries. buildRoomBoard connects it straight to the
    // board, so it does nothing while there is no board.
    auto *refresh = new QAction(QStringLiteral("刷新"), this);
    refresh->setObjectName(QStringLiteral("actRefresh"));
    actions_.insert(refresh->objectName(), refresh);

    // These two act directly and are left out of wireFunctionCommands, so an operator can close
    // the program or log in again even when the server is gone.
    connect(command(QStringLiteral("actCloseSystem")), &QAction::triggered, this, &QWidget::close);
    connect(command(QStringLiteral("actRelogin")), &QAction::triggered, this, &TForm1::reloginRequested);
}

void TForm1::buildToolbar()
{
    QToolBar *bar = addToolBar(QStringLiteral("工具栏"));
    bar->setObjectName(QStringLiteral("mainToolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(28, 28));
    struct Tool { const char *caption; const char *action; QStyle::StandardPixmap icon; };
    const Tool tools[] = {
        {"  入  住  ", "actCheckIn", QStyle::SP_DialogApplyButton},
        {"  退  房  ", "actCheckOut", QStyle::SP_DialogCancelButton},
        {"   预  订  ", "actReservations", QStyle::SP_FileDialogDetailedView},
        {"   刷  新  ", "actRefresh", QStyle::SP_BrowserReload},
        {"交接班", "actShiftHandover", QStyle::SP_ArrowRight},
        {"关闭系统", "actCloseSystem", QStyle::SP_DialogCloseButton},
    };
    for (const Tool &t : tools) {
        auto *button = new QToolButton(bar);
        button->setText(QString::fromUtf8(t.caption));
        button->setIcon(style()->standardIcon(t.icon));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setObjectName(QStringLiteral("tool_") + QString::fromLatin1(t.action));
        BindButtonToAction(button, command(QString::fromLatin1(t.action)));
        bar->addWidget(button);
    }

    auto *panel = new CashPanel(FrontDeskCashLedger(), kCurrentCash, bar);
    // A click on the cash panel is another way to the cash records command and meets the same
    // checks as the menu entry. For an operator without that right the action is disabled and the
    // click does nothing.
    connect(panel, &CashPanel::clicked, this, [this] {
        QAction *records = command(QStringLiteral("actCashRecords"));
        if (records->isEnabled())
            records->trigger();
    });
    cashPanel_ = panel;
    bar->addSeparator();
    bar->addWidget(panel);
}

QWidget *TForm1::buildSideButtons()
{
    auto *side = new QFrame(this);
    side->setObjectName(QStringLiteral("sideButtons"));
    side->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QGridLayout(side);
    layout->setContentsMargins(6, 6, 6, 6);
    const std::pair<const char *, const char *> buttons[] = {
        {"客房商品消费点单", "actGoodsOrder"}, {"前台商品销售", "actGoodsSale"}, {"续  费", "actTopUp"},
        {"加  房", "actAddRoom"}, {"换  房", "actRoomChange"}, {"费用追加", "actExtraCharges"},
    };
    int n = 0;
    for (const auto &[caption, action] : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(caption), side);
        button->setObjectName(QStringLiteral("side_") + QString::fromLatin1(action));
        button->setMinimumHeight(34);
        BindButtonToAction(button, command(QString::fromLatin1(action)));
        // Fills two columns row by row: the fourth button has n = 3 and lands in row 1, column 1,
        // the fifth has n = 4 and starts row 2.
        layout->addWidget(button, n / 2, n % 2);
        ++n;
    }
    return side;
}

// Creates the captions empty; updateCaptions fills them. They are buttons only in kind: flat, and
// without focus, so tabbing through the window passes them by.
void TForm1::buildStatusCaptions()
{
    auto makeCaption = [this](const char *name, const QString &tip) {
        auto *button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(tip);
        statusBar()->addPermanentWidget(button);
        return button;
    };
    operatorCaption_ = makeCaption("TeThemeButton2", QStringLiteral("操作员"));
    roleCaption_ = makeCaption("TeThemeButton5", QStringLiteral("权限"));
    dateCaption_ = makeCaption("TeThemeButton3", QStringLiteral("营业日期"));
    timeCaption_ = makeCaption("TeThemeButton4", QStringLiteral("时间"));
}

void TForm1::updateCaptions()
{
    // This text is more than display: the message board reads the operator and the role back from
    // these two buttons. Anything added to it here, such as a label in front of the name, would
    // reach the message board as part of the name.
    operatorCaption_->setText(context_.captions->operatorCaption());
    roleCaption_->setText(context_.captions->role());
    dateCaption_->setText(context_.captions->date());
    timeCaption_->setText(context_.captions->time());
}

// Runs from the constructor and, if there was no server then, again from showAfterLogin. Without a
// server it leaves the board, chart, message board and shortfall panel all null; with one it makes
// them all. showAfterLogin calls it only while board_ is null, since a second full run would add a
// second set of widgets and connect the commands twice.
void TForm1::buildRoomBoard()
{
    if (!context_.server)
        return;
    board_ = new RoomBoard(*context_.server, *context_.messages, *context_.clock, boardArea_);
    boardArea_->layout()->addWidget(board_);
    occupancyChart_ = new OccupancyChart(lowerArea_);
    occupancyChart_->setFixedHeight(140);
    // The cast holds because the constructor gave lowerArea_ a QHBoxLayout. The side buttons are
    // already in it, so the chart goes in at index 0 and the message board at index 1, which
    // leaves the buttons at the right. The stretches 1 and 2 share the remaining width between
    // chart and message board.
    static_cast<QHBoxLayout *>(lowerArea_->layout())->insertWidget(0, occupancyChart_, 1);
    board_->attachOccupancyChart(occupancyChart_);
    // Sends, deletes and clears as the operator and role the captions show.
    messageBoard_ = new MessageBoard(
        *context_.server, *context_.messages, *context_.clock, [this] { return operatorCaption_->text(); },
        [this] { return roleCaption_->text(); }, lowerArea_);
    // setFixedHeight(140) also set the chart's maximum height, so this reads 140 and both stay
    // equally high if the chart's number changes.
    messageBoard_->setFixedHeight(occupancyChart_->maximumHeight());
    messageBoard_->reload();
    static_cast<QHBoxLayout *>(lowerArea_->layout())->insertWidget(1, messageBoard_, 2);
    // A refresh frees only the holds no open form of this desk keeps.
    board_->setLiveHolds([this] { return liveHolds(); });
    // Over the board while shown: seven columns of guest tiles leave no room beside it.
    shortfall_ = new ShortfallPanel(*context_.server, *context_.messages, *context_.captions, *context_.clock, boardArea_);
    shortfall_->setCommands(command(QStringLiteral("actTopUp")), command(QStringLiteral("actAddRoom")));
    // Selecting an order in the panel selects it on the board. Recomputed charges reload the
    // board, and the board's reloaded signal then lists the short orders anew in a visible panel,
    // so board and panel show the same read.
    connect(shortfall_, &ShortfallPanel::orderSelected, board_, &RoomBoard::selectOrder);
    connect(shortfall_, &ShortfallPanel::chargesRecomputed, board_, &RoomBoard::reload);
    // While shown, the panel lists what the board shows.
    connect(board_, &RoomBoard::reloaded, shortfall_, [this] {
        if (shortfall_->isVisible())
            shortfall_->showShortOrders(board_->snapshot().orders, ShortfallPanel::Reveal::WhenAny);
    });
    // Login and refresh: the board reloads by itself afterwards, and the
    // panel lists the short orders from that read.
    board_->setStayChargeRecompute([this] { shortfall_->recompute(ChargeMode::Current); },
                                   [this](const RoomBoardSnapshot &board) {
                                       shortfall_->showShortOrders(board.orders, ShortfallPanel::Reveal::WhenAny);
                                   });
    // These two openers are registered here and not in wireForms because they need the panel. Both
    // commands run the same check as the clock does at the billing hours.
    for (const char *name : {"actPrepaymentCheck", "actShortfallGuests"})
        setCommandOpener(QString::fromLatin1(name), [this] { runShortfallCheck(); });

    connect(command(QStringLiteral("actRefresh")), &QAction::triggered, board_, &RoomBoard::refreshCommand);
    // Board commands that open a function form run the window's command, so
    // rights and preconditions apply alike; the form reads the board's
    // current room.
    const std::pair<BoardFunction, const char *> links[] = {
        {BoardFunction::CheckIn, "actCheckIn"},       {BoardFunction::CheckOut, "actCheckOut"},
        {BoardFunction::GoodsOrder, "actGoodsOrder"}, {BoardFunction::Reservations, "actReservations"},
        {BoardFunction::AddRoom, "actAddRoom"},       {BoardFunction::TopUp, "actTopUp"},
        {BoardFunction::ReservationReminder, "actReservationReminder"},
    };
    for (const auto &[function, name] : links) {
        QAction *windowCommand = command(QString::fromLatin1(name));
        QAction *boardCommand = board_->functionAction(function);
        // The current state is copied first, because changed reports only later changes. When the
        // board is built after login, the operator's rights may already have been applied, and the
        // signal alone would miss them.
        boardCommand->setEnabled(windowCommand->isEnabled());
        connect(windowCommand, &QAction::changed, boardCommand,
                [boardCommand, windowCommand] { boardCommand->setEnabled(windowCommand->isEnabled()); });
    }
    // The cleaning registrations are the board's own commands: no menu entry or right governs them.
    for (BoardFunction function : {BoardFunction::CleaningOne, BoardFunction::CleaningAll,
                                   BoardFunction::OccupiedCleaning, BoardFunction::GuestDataEdit})
        board_->functionAction(function)->setEnabled(true);
    // `links` is captured by copy since the array ends with this method. Functions in the table
    // trigger their window command; the cleaning and guest data functions are not in it, so the
    // loop passes them over and the tests below open their forms directly.
    connect(board_, &RoomBoard::functionRequested, this, [this, links](BoardFunction function, const QString &room) {
        for (const auto &[f, name] : links) {
            if (f == function)
                command(QString::fromLatin1(name))->trigger();
        }
        if (function == BoardFunction::CleaningOne || function == BoardFunction::CleaningAll
            || function == BoardFunction::OccupiedCleaning)
            openCleaningRegistration(function, room);
        if (function == BoardFunction::GuestDataEdit)
            openGuestDataEdit();
    });
}

void TForm1::buildTrayIcon()
{
    // Without a system tray tray_ stays null and the send-to-tray button is not made either; the
    // other methods that use tray_ test it first.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    tray_ = new QSystemTrayIcon(windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : windowIcon(), this);
    tray_->setToolTip(kTitle);
    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("退出系统"), this, &QWidget::close);
    QAction *notes = menu->addAction(QStringLiteral("开发手记"));
    QAction *deskGoodsQuery = command(QStringLiteral("actDeskGoodsQuery"));
    // As with the board's commands, the state is copied once and then follows the action's changed
    // signal.
    notes->setEnabled(deskGoodsQuery->isEnabled());
    connect(notes, &QAction::triggered, deskGoodsQuery, &QAction::trigger);
    connect(deskGoodsQuery, &QAction::changed, notes, [notes, deskGoodsQuery] { notes->setEnabled(deskGoodsQuery->isEnabled()); });
    tray_->setContextMenu(menu);

    // The platform draws the title bar, so the send-to-tray button sits at
    // the menu bar's right end.
    auto *toTray = new QToolButton(menuBar());
    toTray->setObjectName(QStringLiteral("sendToTray"));
    toTray->setToolTip(QStringLiteral("最小化到托盘"));
    toTray->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    toTray->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toTray->setAutoRaise(true);
    toTray->setFocusPolicy(Qt::NoFocus);
    connect(toTray, &QToolButton::clicked, this, &TForm1::sendToTray);
    menuBar()->setCornerWidget(toTray, Qt::TopRightCorner);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain or double click brings the window back; a right click is left to the
        // context menu. The icon is shown by showAfterLogin and hidden by prepareForLogin, so it
        // offers no way to the window while the login has replaced it.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
            showNormal();
            raise();
            activateWindow();
        }
    });
}

// Date and time come from one reading of the clock. With two readings, a tick at the end of the
// day could pair the old date with 0:00:00.
void TForm1::setClockCaptions()
{
    const QDateTime now = context_.clock->now();
    context_.captions->setDate(TextFormats::shortDate(now.date()));
    context_.captions->setTime(TextFormats::longTime(now.time()));
}

// An entry's flag counts from 1 and the array from 0: flag 1 reads flags[0]. Entries with flag 0
// are tied to no right and are left as they are. Enabling an action is enough for the board's and
// tray's commands, which follow its changed signal.
void TForm1::ApplyOperatorRights(const OperatorRoles::Flags &flags)
{
    for (const MenuEntry &e : MainMenuEntries()) {
        if (e.caption && e.flag > 0)
            command(QString::fromLatin1(e.action))->setEnabled(flags[e.flag - 1]);
    }
    // The cash panel has no menu entry of its own, so its right is read by index: flags[41], which
    // a menu entry would call flag 42.
    cashPanel_->setVisible(flags[41]);
}

// The slot owns the form, and `make` runs only while the slot is empty. Whatever a factory sets is
// therefore set once for the form's whole life; values that differ between openings have to be set
// after this call. Callers may cast the result to the concrete form because each slot is filled by
// one kind of factory.
QWidget *TForm1::childForm(std::unique_ptr<QWidget> &slot, const std::function<QWidget *()> &make)
{
    // Made at the first opening: the server connection may come after start-up.
    if (!slot)
        slot.reset(make());
    return slot.get();
}

// The reminder command and the opening after login both come through here, so they share one
// window.
TForm60 *TForm1::reminderForm()
{
    auto *reminder = static_cast<TForm60 *>(childForm(reminder_, [this] {
        return new TForm60(*context_.server, *context_.messages, *context_.clock);
    }));
    // Open already (after a login): today's are listed again.
    if (reminder->isVisible())
        reminder->list(ReminderKind::Today);
    return reminder;
}

TForm5 *TForm1::checkInForm()
{
    return static_cast<TForm5 *>(childForm(checkIn_, [this] {
        auto *form = new TForm5(context_);
        // Offers the clean room selected on the board, or an empty string without a board. The
        // board is looked up at each call, so one built after this form is found as well.
        form->setBoardSelection([this] { return board_ ? board_->currentRoom(RoomState::kClean) : QString(); });
        form->setBoardReload([this] {
            if (board_)
                board_->reload();
        });
        return form;
    }));
}

// Names the forms that currently hold rooms: check-in and add-room, and only while visible. The
// five-second tick renews the leases of these holders, and liveHolds gives the board the same list
// so that a refresh spares them. A new form that holds rooms has to be added here, or its holds
// would get neither. The slots are read directly, not through childForm, so that asking creates no
// form.
QStringList TForm1::openFormHolders() const
{
    QStringList holders;
    if (auto *form = static_cast<TForm5 *>(checkIn_.get()); form && form->isVisible())
        holders << form->holder();
    if (auto *form = static_cast<TForm13 *>(addRoom_.get()); form && form->isVisible())
        holders << form->holder();
    return holders;
}

// Gathered anew at each call, so a refresh judges by the forms open at that moment. The time comes
// from the lease clock, the server's, because the renewals in DeskTimers reckon lease ends by it
// too.
LiveHolds TForm1::liveHolds() const
{
    return {context_.workstation, openFormHolders(), context_.leaseClock->now()};
}

// The board calls this directly and not through a menu command, so the server check that
// wireFunctionCommands makes for the others is repeated here.
void TForm1::openGuestDataEdit()
{
    if (!ConnectedServer(context_))
        return;
    OpenChildForm(*this, childForm(guestDataEdit_, [this] {
        auto *edit = new TForm65(context_);
        edit->setCurrentOrder([this] { return board_ ? board_->currentOrder() : qint64(0); });
        // The form asks for the room of a particular order. If the board has meanwhile moved on,
        // say to order 15 while the form asks about 12, it gets an empty string and not the room
        // of the wrong order.
        edit->setCurrentRoom([this](qint64 order) {
            return board_ && board_->currentOrder() == order ? board_->currentOrderRoom() : QString();
        });
        edit->setOrderSelection([this](qint64 order) {
            if (board_)
                board_->selectOrder(order);
        });
        edit->setBoardReload([this] {
            if (board_)
                board_->reload();
        });
        return edit;
    }));
}

// Reached from the board without a menu command, hence its own server check. The forms are reused
// while the room differs each time, so the room and the refresh step are set on every opening,
// outside the factory and before the form shows.
void TForm1::openCleaningRegistration(BoardFunction function, const QString &room)
{
    if (!ConnectedServer(context_))
        return;
    const auto refreshBoard = [this] {
        if (board_)
            board_->refreshRoomBoard();
    };
    if (function == BoardFunction::OccupiedCleaning) {
        auto *form = static_cast<TForm72 *>(childForm(occupiedCleaning_, [this] { return new TForm72(context_); }));
        form->setRoom(room);
        form->setBoardRefresh(refreshBoard);
        OpenChildForm(*this, form);
        return;
    }
    auto *form = static_cast<TForm68 *>(childForm(roomCleaning_, [this] { return new TForm68(context_); }));
    // The one form serves both cleaning commands; the scope tells it whether a single room or all
    // rooms are meant. It is set on every opening, or the form would keep the scope of the last
    // one.
    form->setRooms(function == BoardFunction::CleaningAll ? CleaningScope::AllRooms : CleaningScope::OneRoom, room);
    form->setBoardRefresh(refreshBoard);
    OpenChildForm(*this, form);
}

// Registers an opener for each function form; no form is created until its command runs. The third
// argument of OpenChildForm is the step for when the form closes: reloadBoard where the board only
// has to show new data, refreshStays where stays have changed. The openers outlive this method, so
// they capture these two local steps by copy.
void TForm1::wireForms()
{
    const auto reloadBoard = [this] {
        if (board_)
            board_->reload();
    };
    // Forms that change stays: each order's charge, balance and flag follow
    // at once, not at the next refresh.
    const auto refreshStays = [this] {
        if (board_)
            board_->refreshStays();
    };
    setCommandOpener(QStringLiteral("actSigningUnits"), [this] {
        OpenChildForm(*this, childForm(signingUnits_, [this] { return new TForm11(*context_.server, *context_.messages); }));
    });
    setCommandOpener(QStringLiteral("actRooms"), [this, reloadBoard] {
        OpenChildForm(*this, childForm(rooms_, [this] { return new RoomSettingsForm(*context_.server, *context_.messages); }),
                      reloadBoard);
    });
    setCommandOpener(QStringLiteral("actRoomTypes"), [this] {
        OpenChildForm(*this, childForm(roomTypes_, [this] { return new RoomTypeForm(*context_.server, *context_.messages); }));
    });
    setCommandOpener(QStringLiteral("actReservations"), [this, reloadBoard] {
        QWidget *form = childForm(reservations_, [this] {
            auto *reservations = new TForm15(context_);
            reservations->setBoardSelection([this] { return board_ ? board_->currentReservationName() : QString(); });
            return reservations;
        });
        OpenChildForm(*this, form, reloadBoard);
    });
    setCommandOpener(QStringLiteral("actReservationReminder"), [this] { OpenChildForm(*this, reminderForm()); });
    setCommandOpener(QStringLiteral("actCheckIn"), [this, refreshStays] { OpenChildForm(*this, checkInForm(), refreshStays); });
    // The board can change twice here: the form may ask for a reload while it is still open, and
    // refreshStays follows when it closes.
    setCommandOpener(QStringLiteral("actCheckOut"), [this, refreshStays] {
        QWidget *form = childForm(checkOut_, [this] {
            auto *checkOut = new TForm6(context_);
            checkOut->setBoardSelection([this] { return board_ ? board_->currentRoom(RoomState::kOccupied) : QString(); });
            checkOut->setBoardReload([this] {
                if (board_)
                    board_->reload();
            });
            return checkOut;
        });
        OpenChildForm(*this, form, refreshStays);
    });
    setCommandOpener(QStringLiteral("actAddRoom"), [this, reloadBoard, refreshStays] {
        QWidget *form = childForm(addRoom_, [this, reloadBoard] {
            auto *add = new TForm13(context_);
            // Without a board the form is told order 0, meaning that no order is selected.
            add->setCurrentOrder([this] { return board_ ? board_->currentOrder() : qint64(0); });
            add->setBoardReload(reloadBoard);
            return add;
        });
        OpenChildForm(*this, form, refreshStays);
    });
    setCommandOpener(QStringLiteral("actRoomChange"), [this, reloadBoard, refreshStays] {
        OpenChildForm(*this, childForm(roomChange_, [this, reloadBoard] {
            auto *change = new TForm12(context_);
            // Two selections of the same shape, told apart only by their order: first the occupied
            // room, then the clean one. Swapped, they would still compile.
            change->setBoardSelection(
                [this] { return board_ ? board_->currentRoom(RoomState::kOccupied) : QString(); },
                [this] { return board_ ? board_->currentRoom(RoomState::kClean) : QString(); });
            change->setBoardReload(reloadBoard);
            return change;
        }), refreshStays);
    });
    setCommandOpener(QStringLiteral("actBadDebtWriteOff"), [this] {
        OpenChildForm(*this, childForm(badDebtWriteOff_, [this] { return new TForm16(*context_.server, context_); }));
    });
    setCommandOpener(QStringLiteral("actOnAccountWriteOff"), [this] {
        OpenChildForm(*this, childForm(onAccountWriteOff_, [this] { return new TForm17(*context_.server, context_); }));
    });
    setCommandOpener(QStringLiteral("actSignedWriteOff"), [this] {
        OpenChildForm(*this, childForm(signedWriteOff_, [this] { return new TForm18(*context_.server, context_); }));
    });
    setCommandOpener(QStringLiteral("actWriteOffStatistics"), [this] {
        OpenChildForm(*this, childForm(writeOffStatistics_, [this] { return new TForm47(*context_.server, context_); }));
    });
    setCommandOpener(QStringLiteral("actDataAdjustment"), [this, refreshStays] {
        // A corrected check-in shows on the board once the form closes.
        OpenChildForm(*this, childForm(dataAdjustment_, [this] { return new TForm45(*context_.server, context_); }),
                      refreshStays);
    });
    setCommandOpener(QStringLiteral("actShiftHandover"), [this] {
        OpenChildForm(*this, childForm(handover_, [this] {
            auto *handover = new TForm19(context_);
            handover->setTakenOver([this](const SigningOperator &incoming) {
                // The desk goes on as after a login of the incoming operator,
                // without the clock check and the login record.
                ApplyOperatorRights(incoming.flags);
                context_.captions->setOperatorCaption(OperatorCaption(incoming.name));
                // The role caption has to follow the handover, since the message board takes the
                // role it acts under from there.
                context_.captions->setRole(incoming.role);
                applyLoginRoleToWriteOff(incoming.role);
                openReservationReminder();
            });
            return handover;
        }));
    });
    setCommandOpener(QStringLiteral("actPaymentHandIn"), [this] {
        OpenChildForm(*this, childForm(handIn_, [this] { return new TForm20(context_); }));
    });
    setCommandOpener(QStringLiteral("actCardReissue"), [this, reloadBoard] {
        OpenChildForm(*this, childForm(cardReissue_, [this, reloadBoard] {
            auto *reissue = new TForm56(context_);
            reissue->setBoardReload(reloadBoard);
            return reissue;
        }));
    });
    setCommandOpener(QStringLiteral("actTopUp"), [this, reloadBoard, refreshStays] {
        OpenChildForm(*this, childForm(topUp_, [this, reloadBoard] {
            auto *topUp = new TForm14(context_);
            topUp->setCurrentOrder([this] { return board_ ? board_->currentOrder() : qint64(0); });
            topUp->setBoardReload(reloadBoard);
            return topUp;
        }), refreshStays);
    });
    const std::pair<const char *, GoodsCatalogue> catalogues[] = {{"actRoomGoods", GoodsCatalogue::Room},
                                                                  {"actDeskGoods", GoodsCatalogue::Desk}};
    for (const auto &[action, catalogue] : catalogues) {
        // Refers to a member slot, so the opener may keep the reference after the loop has ended;
        // the slot lives as long as the window.
        std::unique_ptr<QWidget> &slot = catalogue == GoodsCatalogue::Room ? roomGoods_ : deskGoods_;
        setCommandOpener(QString::fromLatin1(action), [this, &slot, catalogue] {
            OpenChildForm(*this, childForm(slot, [this, catalogue] {
                return new GoodsCatalogueForm(catalogue, *context_.server, *context_.messages, *context_.clock,
                                              *context_.captions);
            }));
        });
    }
    setCommandOpener(QStringLiteral("actGoodsSale"), [this] {
        OpenChildForm(*this, childForm(deskSale_, [this] {
            return new TForm71(*context_.server, *context_.messages, *context_.clock, *context_.captions);
        }));
    });
    setCommandOpener(QStringLiteral("actCleaningQuery"), [this] {
        OpenChildForm(*this, childForm(cleaningQuery_, [this] { return new TForm69(*context_.server, context_); }));
    });
    // The audit's marks and counts show on the board's calendar and chart.
    setCommandOpener(QStringLiteral("actBusinessAudit"), [this, reloadBoard] {
        OpenChildForm(*this, childForm(businessAudit_, [this] {
            return new TForm61(*context_.server, *context_.messages, *context_.clock);
        }), reloadBoard);
    });
    setCommandOpener(QStringLiteral("actBreakables"), [this] {
        OpenChildForm(*this, childForm(breakables_, [this] { return new BreakablesForm(*context_.server, *context_.messages); }));
    });
    setCommandOpener(QStringLiteral("actGoodsOrder"), [this, reloadBoard] {
        QWidget *form = childForm(goodsOrder_, [this] {
            auto *order = new TForm50(*context_.server, *context_.messages);
            order->setBoardSelection([this] { return board_ ? board_->currentRoom(RoomState::kOccupied) : QString(); });
            // The link works both ways: the form starts from the board's occupied room, and a room
            // picked in the form becomes the selected one on the board.
            order->setRoomSelected([this](const QString &room) {
                if (board_)
                    board_->selectRoom(RoomState::kOccupied, room);
            });
            return order;
        });
        OpenChildForm(*this, form, reloadBoard);
    });
    setCommandOpener(QStringLiteral("actBasicSettings"), [this] {
        OpenChildForm(*this, childForm(basicData_, [this] { return new TForm53(*context_.server, context_); }));
    });
    // The form works on the local settings alone, yet its command still needs the server, because
    // wireFunctionCommands checks the connection before any opener runs.
    setCommandOpener(QStringLiteral("actPhoneBilling"), [this] {
        OpenChildForm(*this, childForm(phoneBilling_, [this] {
            return new PhoneBillingForm(*context_.localSettings, *context_.messages);
        }));
    });
    setCommandOpener(QStringLiteral("actExtraCharges"), [this] {
        OpenChildForm(*this, childForm(extraCharges_, [this] { return new TForm48(*context_.server, context_); }));
    });
    setCommandOpener(QStringLiteral("actBillReprint"), [this] {
        OpenChildForm(*this, childForm(billReprint_, [this] { return new TForm33(*context_.server, context_); }));
    });
    setCommandOpener(QStringLiteral("actCheckInSheetReprint"), [this] {
        OpenChildForm(*this, childForm(checkInSheetReprint_, [this] { return new TForm34(*context_.server, context_); }));
    });
    // Each query becomes a command of its own. The openers keep a reference to the query, not a
    // copy, so the three lists have to stay in place for as long as the window lives.
    for (const auto *queries : {&FrontDeskLogQueries(), &FrontDeskStayQueries(), &FrontDeskSalesQueries()}) {
        for (const MenuQuery &query : *queries) {
            setCommandOpener(query.action, [this, &query] {
                // The lookup makes an empty slot the first time a query is opened, and childForm
                // fills it; later openings find the form under the same action name.
                OpenChildForm(*this, childForm(menuQueries_[query.action],
                                        [this, &query] { return NewMenuQueryForm(query, *context_.server, context_); }));
            });
        }
    }
    setCommandOpener(QStringLiteral("actGuestHistory"), [this] {
        OpenChildForm(*this, childForm(guestHistory_, [this] { return new TForm67(*context_.server, context_); }));
    });
    setCommandOpener(QStringLiteral("actInHouseList"), [this, reloadBoard] {
        // The list stored each order's charge so far: the board shows it too.
        OpenChildForm(*this, childForm(inHouseList_, [this] { return new TForm32(*context_.server, context_); }),
                      reloadBoard);
    });
    using Period = RevenueStatisticsForm::Period;
    // Ties each command to its period and to its own slot, so the daily, monthly and yearly
    // statistics can be three separate forms of one class.
    const struct {
        const char *action;
        Period period;
        std::unique_ptr<QWidget> *slot;
    } revenueForms[] = {{"actDailyRevenue", Period::Day, &dailyRevenue_},
                        {"actMonthlyRevenue", Period::Month, &monthlyRevenue_},
                        {"actYearlyRevenue", Period::Year, &yearlyRevenue_}};
    for (const auto &f : revenueForms) {
        // Period and slot pointer are copied into the opener because `f` refers to an array that
        // ends with this method. The slot pointed to is a member and remains.
        setCommandOpener(QString::fromLatin1(f.action), [this, period = f.period, slot = f.slot] {
            OpenChildForm(*this, childForm(*slot, [this, period] {
                return new RevenueStatisticsForm(period, *context_.server, context_);
            }));
        });
    }
    setCommandOpener(QStringLiteral("actSettlementReport"), [this] {
        OpenChildForm(*this, childForm(settlementReport_, [this] { return new SettlementReportForm(*context_.server, context_); }));
    });
    setCommandOpener(QStringLiteral("actLockSettings"), [this] {
        OpenChildForm(*this, childForm(lockSettings_, [this] { return new TForm62(*context_.localSettings, *context_.messages); }));
    });
}

// Gives the menu commands one common handler: check the server, ask whether the command is refused
// at present, then run its opener. The opener is looked up when the command is triggered, so it
// does not matter that wireForms registers later, or that buildRoomBoard may do so only after
// login.
void TForm1::wireFunctionCommands()
{
    for (const MenuEntry &e : MainMenuEntries()) {
        if (!e.caption)
            continue;
        const QString name = QString::fromLatin1(e.action);
        if (name == QLatin1String("actCloseSystem") || name == QLatin1String("actRelogin"))
            continue;
        connect(command(name), &QAction::triggered, this, [this, name] {
            if (!ConnectedServer(context_))
                return;
            try {
                // Asked afresh at every trigger, since the answer is read from the server and may
                // change between two clicks. A refusal is shown, and the form is not opened.
                if (const auto refusal = CommandRefusal(*context_.server, name)) {
                    context_.messages->information(*refusal);
                    return;
                }
                // A command without an opener yields an empty function here, and the test turns
                // its trigger into nothing instead of a failed call.
                if (const auto open = openers_.value(name))
                    open();
            } catch (const std::exception &error) {
                // Errors from the precondition check or from building a form end here as a
                // message. Qt does not support exceptions that leave a slot for the event loop, so
                // they have to be caught inside the handler.
                context_.messages->information(QString::fromUtf8(error.what()));
            }
        });
    }
}

// A second registration under the same name replaces the first, so a command has one opener at
// most.
void TForm1::setCommandOpener(const QString &actionName, std::function<void()> open)
{
    openers_.insert(actionName, std::move(open));
}

// Runs from the clock's billing hours and from two menu commands. board_ needs no test of its own
// because buildRoomBoard makes it together with shortfall_. The board is reloaded only when the
// check returns true.
void TForm1::runShortfallCheck()
{
    if (shortfall_ && shortfall_->check(ChargeMode::Current, ShortfallPanel::Reveal::Always))
        board_->reload();
}

// Brings the desk up after a login: clock, board, tray icon, then the window itself. The captions
// are set at once because the timer's first tick comes only a second later.
void TForm1::showAfterLogin()
{
    setClockCaptions();
    clockTimer_->start();
    cashPanel_->greet(QStringLiteral("☆Tolvane酒店管理系统☆"), QStringLiteral("登录成功!"));
    // A desk that reached the server only after start-up gets its board now.
    if (!board_)
        buildRoomBoard();
    if (board_)
        board_->showAfterLogin();
    if (tray_)
        tray_->show();
    showMaximized();
    // A function form left open behind the login keeps the desk until it closes.
    const QList<QWidget *> open = OpenChildForms(*this);
    // Picks what comes to the front: this window, or the last of the function forms still open. If
    // a goods order was left open before a new login, that form is raised and this window stays
    // disabled; with none open, the window is enabled.
    QWidget *front = open.isEmpty() ? static_cast<QWidget *>(this) : open.last();
    setEnabled(front == this);
    front->raise();
    front->activateWindow();
}

void TForm1::applyLoginRoleToWriteOff(const QString &role)
{
    // An operator's signed-bill payments go into the till; a manager's are
    // banked elsewhere. Other roles leave the setting as it was.
    if (role == OperatorRoles::kOperator)
        context_.tillWriteOff = true;
    else if (OperatorRoles::IsManager(role))
        context_.tillWriteOff = false;
}

// Opens the reminder outside the menu handler, so it checks the server itself.
void TForm1::openReservationReminder()
{
    if (!ConnectedServer(context_))
        return;
    // Beside the main window, which stays usable.
    TForm60 *reminder = reminderForm();
    PlaceOnFirstOpening(reminder);
    reminder->show();
    reminder->raise();
}

// Clears the desk away for the login window. The clock timer is left running, so the automatic
// audit goes on behind the login, while the stored-clock guard pauses because it needs this window
// visible. Other function forms are not hidden; showAfterLogin deals with those still open.
void TForm1::prepareForLogin()
{
    hide();
    setEnabled(false);
    // Not left over the login window; the next login opens it again.
    if (reminder_)
        reminder_->hide();
    if (tray_)
        tray_->hide();
}

// Returns false and leaves the window alone when no tray icon is showing, because the icon is what
// the operator clicks to get the window back.
bool TForm1::sendToTray()
{
    if (!tray_ || !tray_->isVisible())
        return false;
    hide();
    return true;
}

bool TForm1::confirmClose()
{
    return context_.messages->question(kCloseQuestion) == MessageService::kYes;
}

// The close command, the tray menu and the title bar all arrive here. A refused question ignores
// the event, and the window stays as it was.
void TForm1::closeEvent(QCloseEvent *event)
{
    if (!closeConfirmed_ && !confirmClose()) {
        event->ignore();
        return;
    }
    // Remembers the answer, so that a further close event, such as one that quitting itself may
    // send, does not ask the question again.
    closeConfirmed_ = true;
    event->accept();
    // Has to be called explicitly: main() switched off quitting with the last window, so accepting
    // the event alone would leave the program running without a window.
    QApplication::quit();
}

// Takes over a logged-in operator's rights and till setting but shows nothing; openForWork does
// that.
void TForm1::applyOperator(const OperatorRecord &op)
{
    ApplyOperatorRights(op.flags);
    applyLoginRoleToWriteOff(op.role);
}

void TForm1::openForWork()
{
    // The window comes first: it raises itself, so a reminder opened before it would end up
    // behind.
    showAfterLogin();
    openReservationReminder();
}

#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <functional>

// A single-selection list whose rows, all of one height, are drawn by its
// owner. It keeps item strings only for the search by first letter; what a
// row shows is up to the owner. It has no scroll bars of its own: it lives
// inside a scroll box and is as large as its rows, or, for a list taller
// than a widget can be, as large as the box's window onto them.
class OwnerDrawListBox : public QWidget {
    Q_OBJECT

public:
    explicit OwnerDrawListBox(QWidget* parent);

    // What the list has prepared for a row before the owner draws it.
    struct RowCanvas {
        QColor brush; // background
        QColor text;  // font colour
    };
    using DrawRow = std::function<void(QPainter&, int row, const QRect& rect, const RowCanvas&)>;
    void setDrawRow(DrawRow draw) { m_drawRow = std::move(draw); }

    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height);

    int count() const { return int(m_items.size()); }
    const QStringList& items() const { return m_items; }
    void setItems(const QStringList& items);
    void insertItem(int index, const QString& text);
    void removeItem(int index);

    // The selected row, −1 for none. Setting it emits nothing.
    int itemIndex() const { return m_itemIndex; }
    void setItemIndex(int index);

    // The rectangle of a row in the list's own coordinates.
    QRect rowRect(int row) const;
    // The pixel row of the whole list that the list's top pixel row shows;
    // 0 unless the list is a window onto a longer one.
    void setWindowTop(int top);

    // The text colour of unselected rows.
    void setTextColor(const QColor& color);

signals:
    // The pointer or a typed character changed the selection.
    void userChangedSelection();
    // Every key press reaches the owner here; the list's own handling of
    // arrows, pages, Home and End never happens.
    void keyDown(QKeyEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The row at pixel row y of the widget; rows past the last count on.
    int rowAt(int y) const;
    void searchByFirstLetter(QChar letter);
    void selectByUser(int row);

    QStringList m_items;
    int m_rowHeight = 16;
    int m_itemIndex = -1;
    int m_caret = 0; // the row with the keyboard caret; it stays when the selection is cleared
    int m_windowTop = 0;
    QColor m_textColor{Qt::black};
    DrawRow m_drawRow;
};

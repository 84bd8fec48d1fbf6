#pragma once

#include <QListWidget>

#include <set>

class VCollectionView;

// What a collection view asks its owner when a delete key is pressed in it.
class VCollectionViewDelegate {
public:
    virtual ~VCollectionViewDelegate() = default;
    virtual void removeItems(VCollectionView* collectionView, const std::set<int>& indexes) = 0;
};

// A wrapping collection of items (left to right, then down) whose Delete and Backspace keys go to its delegate with
// the selected item indexes; without a delegate those keys do nothing. Other keys behave as in any list.
class VCollectionView : public QListWidget {
    Q_OBJECT
public:
    explicit VCollectionView(QWidget* parent = nullptr);

    VCollectionViewDelegate* vDelegate = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A sidebar pane whose content a search field filters: a search button in the title row opens
// the search bar; every keystroke restarts a wait, and the search runs once the learner has
// stopped typing, with a spinner in the list's place meanwhile. GUI thread.
#pragma once

#include "player/WPane.h"

class QLineEdit;
class QTimer;
class WLoad;

class WSPane : public WPane {
    Q_OBJECT
public:
    // Typing pauses this long before the query runs, so a word is searched once, not per letter.
    static constexpr int kSearchDelayMs = 1500;

    explicit WSPane(QWidget *parent = nullptr);

    // Applies a lower-cased query to the pane's content.
    virtual void Search(QString const &query) = 0;

    // Empties the search field, shows the title row and hides the search bar. Does not apply
    // the empty query; a search still waiting for its timer is dropped.
    void CloseSearch();

    // The wait after the last keystroke; tests shorten it.
    void SetSearchDelay(int ms) { m_delayMs = ms; }
    int SearchDelay() const { return m_delayMs; }

    QWidget *SearchBar() const { return m_bar; }
    QLineEdit *Edit() const { return m_edit; }
    WLoad *Spinner() const { return m_spinner; }
    QTimer *Timer() const { return m_timer; }
    BButton *SearchButton() const { return m_searchButton; }
    BButton *CloseButton() const { return m_closeButton; }

private:
    void OpenSearch();
    void Edited();
    void Expired();
    void Close();

    QWidget *m_bar;
    QLineEdit *m_edit;
    WLoad *m_spinner;
    QTimer *m_timer;
    BButton *m_searchButton;
    BButton *m_closeButton;
    int m_delayMs = kSearchDelayMs;
};

object UserDataMWForm: TUserDataMWForm
  Left = 191
  Top = 233
  Width = 515
  Height = 489
  Caption = 'User Data Usage of Monthweave...'
  ClientHeight = 462
  ClientWidth = 507
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Shell Dlg 2'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  Scaled = False
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object MW: TMonthweave
    Left = 0
    Top = 103
    Width = 507
    Height = 321
    Header.Bold = True
    Header.Flat = False
    Header.Color.BackgroundColor = clGray
    Header.Color.ForegroundColor = clWhite
    Header.Color.StaticColor = clWindowText
    Header.Color.InfoColor = clBlue
    Header.Height = 20
    Header.Visible = True
    WeekBar.Flat = False
    WeekBar.Color.BackgroundColor = clBtnFace
    WeekBar.Color.ForegroundColor = clWindowText
    WeekBar.Color.StaticColor = clWindowText
    WeekBar.Color.InfoColor = clBlue
    WeekBar.Width = 25
    WeekBar.Visible = True
    BackgroundImageColor = clWindow
    BackgroundDisplay = dsLeftTop
    BorderStyle = bsSingle
    Colors.Line = clBtnFace
    Colors.Sunday.BackgroundColor = clWindow
    Colors.Sunday.ForegroundColor = clRed
    Colors.Sunday.StaticColor = clGray
    Colors.Sunday.InfoColor = clNavy
    Colors.Saturday.BackgroundColor = clWindow
    Colors.Saturday.ForegroundColor = clGreen
    Colors.Saturday.StaticColor = clGray
    Colors.Saturday.InfoColor = clNavy
    Colors.Today.BackgroundColor = clWindow
    Colors.Today.ForegroundColor = clWindowText
    Colors.Today.StaticColor = clGray
    Colors.Today.InfoColor = clNavy
    Colors.Day.BackgroundColor = clWindow
    Colors.Day.ForegroundColor = clWindowText
    Colors.Day.StaticColor = clGray
    Colors.Day.InfoColor = clNavy
    Colors.TrailingDay.BackgroundColor = clWindow
    Colors.TrailingDay.ForegroundColor = clBtnFace
    Colors.TrailingDay.StaticColor = clGray
    Colors.TrailingDay.InfoColor = clBtnFace
    Colors.Selectday.BackgroundColor = clSkyBlue
    Colors.Selectday.ForegroundColor = clYellow
    Colors.Selectday.StaticColor = clGray
    Colors.Selectday.InfoColor = clWhite
    MultiSelect = False
    Options = [moTrailingDays, moLines, moAutoFontSize]
    SelectionEllipse = 0
    OnInitializeDay = MWInitializeDay
    OnFreeDay = MWFreeDay
    OnGetText = MWGetText
    OnSelectDay = MWSelectDay
    Date = 37839.000000000000000000
    Align = alClient
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'MS Shell Dlg 2'
    Font.Style = []
    ParentFont = False
  end
  object TopPanel: TPanel
    Left = 0
    Top = 0
    Width = 507
    Height = 73
    Align = alTop
    BevelOuter = bvNone
    Caption = ''
    TabOrder = 1
    object Memo: TMemo
      Left = 0
      Top = 0
      Width = 361
      Height = 73
      Align = alLeft
      ScrollBars = ssVertical
      TabOrder = 0
    end
    object UpdateButton: TButton
      Left = 368
      Top = 8
      Width = 75
      Height = 25
      Caption = 'Update'
      TabOrder = 1
      OnClick = UpdateButtonClick
    end
  end
  object ChangePanel: TPanel
    Left = 0
    Top = 73
    Width = 507
    Height = 30
    Align = alTop
    Caption = ''
    TabOrder = 2
    object PrevYearButton: TSpeedButton
      Left = 6
      Top = 4
      Width = 67
      Height = 22
      Caption = '<< Year'
      Flat = True
      OnClick = PrevYearButtonClick
    end
    object PrevMonthButton: TSpeedButton
      Left = 78
      Top = 4
      Width = 67
      Height = 22
      Tag = 1
      Caption = '< Month'
      Flat = True
      OnClick = PrevYearButtonClick
    end
    object TodayButton: TSpeedButton
      Left = 150
      Top = 4
      Width = 67
      Height = 22
      Tag = 2
      Caption = 'Today'
      Flat = True
      OnClick = PrevYearButtonClick
    end
    object NextMonthButton: TSpeedButton
      Left = 222
      Top = 4
      Width = 67
      Height = 22
      Tag = 3
      Caption = 'Month >'
      Flat = True
      OnClick = PrevYearButtonClick
    end
    object NextYearButton: TSpeedButton
      Left = 294
      Top = 4
      Width = 67
      Height = 22
      Tag = 4
      Caption = 'Year >>'
      Flat = True
      OnClick = PrevYearButtonClick
    end
  end
  object StatusBar: TStatusBar
    Left = 0
    Top = 424
    Width = 507
    Height = 38
    Panels = <>
    SimplePanel = True
  end
end

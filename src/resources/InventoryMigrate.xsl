<?xml version="1.0" encoding="UTF-8"?>
<!--
  INVENTORYMIGRATE: converts the measurement inventory of a data file written by
  an older release, with its per-item tables, into the current tables _ballast,
  _solid and _tank.

  The stylesheet runs on a copy of the record's whole document and starts at
  the INVENTORY element of the document's INPUT (the document element itself,
  or its first INPUT child), so that the INPUT fields Inv_Active and J are
  reached as siblings of INVENTORY. The result is the new INVENTORY element.

  Whitespace-only text nodes of this stylesheet may be dropped when it is read
  from the catalogue: every literal blank is written inside an XPath string.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/">
    <xsl:apply-templates select="(/INPUT | /*/INPUT)[1]/INVENTORY[1]"/>
  </xsl:template>

  <xsl:template match="INVENTORY">
    <!-- Older files switched the deductible inventory on and off as a whole;
         the water ballast and the super-yacht tables always counted. -->
    <xsl:variable name="invactive" select="number(../FIELD[@fieldname = 'Inv_Active']/@value) = 1"/>
    <!-- Deck gear and forward items were taken to sit at the foot of the forestay. -->
    <xsl:variable name="jText" select="string(../FIELD[@fieldname = 'J']/@value)"/>
    <xsl:variable name="lcgJ">
      <xsl:choose>
        <xsl:when test="$jText != ''">
          <xsl:value-of select="$jText"/>
        </xsl:when>
        <xsl:otherwise>0</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>

    <INVENTORY>
      <INVITEM InvCode="_ballast">
        <xsl:copy-of select="INVITEM[@InvCode = '_ballast']/RECORD"/>
        <xsl:if test="$invactive">
          <xsl:apply-templates select="INVITEM[@InvCode = 'ballast']/RECORD"/>
        </xsl:if>
        <xsl:apply-templates select="INVITEM[@InvCode = 'wbtank']/RECORD"/>
        <xsl:apply-templates select="INVITEM[@InvCode = 'fwbtank']/RECORD"/>
      </INVITEM>
      <INVITEM InvCode="_solid">
        <xsl:copy-of select="INVITEM[@InvCode = '_solid']/RECORD"/>
        <xsl:if test="$invactive">
          <xsl:apply-templates select="INVITEM[@InvCode = 'anchor']/RECORD"/>
          <xsl:apply-templates select="INVITEM[@InvCode = 'chain']/RECORD"/>
          <xsl:apply-templates select="INVITEM[@InvCode = 'tools']/RECORD"/>
          <xsl:apply-templates select="INVITEM[@InvCode = 'battery']/RECORD"/>
          <xsl:apply-templates select="INVITEM[@InvCode = 'misc']/RECORD"/>
          <xsl:apply-templates select="INVITEM[@InvCode = 'deck_gear']/RECORD">
            <xsl:with-param name="lcgJ" select="string($lcgJ)"/>
          </xsl:apply-templates>
          <xsl:apply-templates select="INVITEM[@InvCode = 'fwditems']/RECORD">
            <xsl:with-param name="lcgJ" select="string($lcgJ)"/>
          </xsl:apply-templates>
          <xsl:apply-templates select="INVITEM[@InvCode = 'engine']/RECORD"/>
        </xsl:if>
        <xsl:apply-templates select="INVITEM[@InvCode = 'syanchor']/RECORD"/>
      </INVITEM>
      <INVITEM InvCode="_tank">
        <xsl:copy-of select="INVITEM[@InvCode = '_tank']/RECORD"/>
        <xsl:if test="$invactive">
          <xsl:apply-templates select="INVITEM[@InvCode = 'tank']/RECORD"/>
        </xsl:if>
        <xsl:apply-templates select="INVITEM[@InvCode = 'sytank']/RECORD"/>
      </INVITEM>
      <xsl:copy-of select="INVITEM[@InvCode = 'syinf']"/>
      <xsl:copy-of select="INVITEM[@InvCode = 'syusails']"/>
      <xsl:copy-of select="INVITEM[@InvCode = 'mhft']"/>
    </INVENTORY>
  </xsl:template>

  <!-- Building blocks of a converted row; the context is the old RECORD. -->

  <!-- A field with a given value. -->
  <xsl:template name="field">
    <xsl:param name="name"/>
    <xsl:param name="value"/>
    <FIELD fieldname="{$name}" value="{$value}"/>
  </xsl:template>

  <!-- A field whose value is the text of a field of the old row (empty when the
       old row does not have it). -->
  <xsl:template name="copy">
    <xsl:param name="name"/>
    <xsl:param name="from" select="$name"/>
    <FIELD fieldname="{$name}" value="{FIELD[@fieldname = $from]/@value}"/>
  </xsl:template>

  <!-- The value of a field of the old row. -->
  <xsl:template name="old">
    <xsl:param name="name"/>
    <xsl:value-of select="FIELD[@fieldname = $name]/@value"/>
  </xsl:template>

  <!-- Ballast: fixed, movable (water ballast) and movable non dischargeable. -->
  <xsl:template name="ballast-row">
    <xsl:param name="kind"/>
    <xsl:param name="prefix"/>
    <xsl:param name="weight" select="'Weight'"/>
    <xsl:param name="withTCG" select="true()"/>
    <RECORD>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'InvItemId'"/>
      </xsl:call-template>
      <xsl:call-template name="field">
        <xsl:with-param name="name" select="'Kind'"/>
        <xsl:with-param name="value" select="$kind"/>
      </xsl:call-template>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'Weight'"/>
        <xsl:with-param name="from" select="concat($prefix, $weight)"/>
      </xsl:call-template>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'LCG'"/>
        <xsl:with-param name="from" select="concat($prefix, 'Distance')"/>
      </xsl:call-template>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'VCG'"/>
        <xsl:with-param name="from" select="concat($prefix, 'VCG')"/>
      </xsl:call-template>
      <xsl:if test="$withTCG">
        <xsl:call-template name="copy">
          <xsl:with-param name="name" select="'TCG'"/>
          <xsl:with-param name="from" select="concat($prefix, 'TCG')"/>
        </xsl:call-template>
      </xsl:if>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'Description'"/>
        <xsl:with-param name="from" select="concat($prefix, 'Description')"/>
      </xsl:call-template>
    </RECORD>
  </xsl:template>

  <xsl:template match="INVITEM[@InvCode = 'ballast']/RECORD">
    <xsl:call-template name="ballast-row">
      <xsl:with-param name="kind" select="0"/>
      <xsl:with-param name="prefix" select="'Ballast'"/>
      <xsl:with-param name="withTCG" select="false()"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template match="INVITEM[@InvCode = 'wbtank']/RECORD">
    <xsl:call-template name="ballast-row">
      <xsl:with-param name="kind" select="1"/>
      <xsl:with-param name="prefix" select="'wbtank'"/>
      <xsl:with-param name="weight" select="'Volume'"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template match="INVITEM[@InvCode = 'fwbtank']/RECORD">
    <xsl:call-template name="ballast-row">
      <xsl:with-param name="kind" select="2"/>
      <xsl:with-param name="prefix" select="'fwbtank'"/>
      <xsl:with-param name="weight" select="'Volume'"/>
    </xsl:call-template>
  </xsl:template>

  <!-- Solid items weighed at measurement, each with its own position, or
       placed at J (deck gear, forward items) when lcgJ is given. -->
  <xsl:template name="solid-row">
    <xsl:param name="kind"/>
    <xsl:param name="prefix"/>
    <xsl:param name="lcgJ"/>
    <RECORD>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'InvItemId'"/>
      </xsl:call-template>
      <xsl:call-template name="field">
        <xsl:with-param name="name" select="'Kind'"/>
        <xsl:with-param name="value" select="$kind"/>
      </xsl:call-template>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'WeightM'"/>
        <xsl:with-param name="from" select="concat($prefix, 'Weight')"/>
      </xsl:call-template>
      <xsl:choose>
        <xsl:when test="$lcgJ != ''">
          <xsl:call-template name="field">
            <xsl:with-param name="name" select="'LCG'"/>
            <xsl:with-param name="value" select="$lcgJ"/>
          </xsl:call-template>
        </xsl:when>
        <xsl:otherwise>
          <xsl:call-template name="copy">
            <xsl:with-param name="name" select="'LCG'"/>
            <xsl:with-param name="from" select="concat($prefix, 'Distance')"/>
          </xsl:call-template>
          <xsl:call-template name="copy">
            <xsl:with-param name="name" select="'VCG'"/>
            <xsl:with-param name="from" select="concat($prefix, 'VCG')"/>
          </xsl:call-template>
        </xsl:otherwise>
      </xsl:choose>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'Description'"/>
        <xsl:with-param name="from" select="concat($prefix, 'Description')"/>
      </xsl:call-template>
    </RECORD>
  </xsl:template>

  <xsl:template match="INVITEM[@InvCode = 'anchor']/RECORD">
    <xsl:call-template name="solid-row">
      <xsl:with-param name="kind" select="1"/>
      <xsl:with-param name="prefix" select="'Anchor'"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template match="INVITEM[@InvCode = 'chain']/RECORD">
    <xsl:call-template name="solid-row">
      <xsl:with-param name="kind" select="2"/>
      <xsl:with-param name="prefix" select="'AChain'"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template match="INVITEM[@InvCode = 'tools']/RECORD">
    <xsl:call-template name="solid-row">
      <xsl:with-param name="kind" select="3"/>
      <xsl:with-param name="prefix" select="'Tools'"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template match="INVITEM[@InvCode = 'battery']/RECORD">
    <xsl:call-template name="solid-row">
      <xsl:with-param name="kind" select="4"/>
      <xsl:with-param name="prefix" select="'Battery'"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template match="INVITEM[@InvCode = 'misc']/RECORD">
    <xsl:call-template name="solid-row">
      <xsl:with-param name="kind" select="0"/>
      <xsl:with-param name="prefix" select="'Misc'"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template match="INVITEM[@InvCode = 'deck_gear']/RECORD">
    <xsl:param name="lcgJ"/>
    <xsl:call-template name="solid-row">
      <xsl:with-param name="kind" select="5"/>
      <xsl:with-param name="prefix" select="'DGear'"/>
      <xsl:with-param name="lcgJ" select="$lcgJ"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template match="INVITEM[@InvCode = 'fwditems']/RECORD">
    <xsl:param name="lcgJ"/>
    <xsl:call-template name="solid-row">
      <xsl:with-param name="kind" select="6"/>
      <xsl:with-param name="prefix" select="'FwdItems'"/>
      <xsl:with-param name="lcgJ" select="$lcgJ"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template match="INVITEM[@InvCode = 'engine']/RECORD">
    <RECORD>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'InvItemId'"/>
      </xsl:call-template>
      <xsl:call-template name="field">
        <xsl:with-param name="name" select="'Kind'"/>
        <xsl:with-param name="value" select="7"/>
      </xsl:call-template>
      <xsl:call-template name="field">
        <xsl:with-param name="name" select="'Description'"/>
        <xsl:with-param name="value"
                        select="concat(FIELD[@fieldname = 'EngineMaker']/@value, ' ', FIELD[@fieldname = 'EngineModel']/@value)"/>
      </xsl:call-template>
    </RECORD>
  </xsl:template>

  <xsl:template match="INVITEM[@InvCode = 'syanchor']/RECORD">
    <RECORD>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'InvItemId'"/>
      </xsl:call-template>
      <xsl:call-template name="field">
        <xsl:with-param name="name" select="'Kind'"/>
        <xsl:with-param name="value" select="8"/>
      </xsl:call-template>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'WeightM'"/>
        <xsl:with-param name="from" select="'Weight_M'"/>
      </xsl:call-template>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'WeightS'"/>
        <xsl:with-param name="from" select="'Weight'"/>
      </xsl:call-template>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'LCG'"/>
      </xsl:call-template>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'VCG'"/>
      </xsl:call-template>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'add_to_gyrad'"/>
      </xsl:call-template>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'Description'"/>
      </xsl:call-template>
    </RECORD>
  </xsl:template>

  <!-- Tanks of older files: the content at measurement was fuel unless told
       otherwise, hence the specific weight 0.9 of a tank that held anything. -->
  <xsl:template match="INVITEM[@InvCode = 'tank']/RECORD">
    <RECORD>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'InvItemId'"/>
      </xsl:call-template>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'Capacity'"/>
        <xsl:with-param name="from" select="'TankCapacity'"/>
      </xsl:call-template>
      <xsl:choose>
        <xsl:when test="number(FIELD[@fieldname = 'TankCondition']/@value) &gt; 0">
          <xsl:call-template name="field">
            <xsl:with-param name="name" select="'SG'"/>
            <xsl:with-param name="value" select="'0.9'"/>
          </xsl:call-template>
        </xsl:when>
        <xsl:otherwise>
          <FIELD fieldname="SG"/>
        </xsl:otherwise>
      </xsl:choose>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'ConditionM'"/>
        <xsl:with-param name="from" select="'TankCondition'"/>
      </xsl:call-template>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'LCG'"/>
        <xsl:with-param name="from" select="'TankDistance'"/>
      </xsl:call-template>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'VCG'"/>
        <xsl:with-param name="from" select="'TankVCG'"/>
      </xsl:call-template>
      <xsl:call-template name="field">
        <xsl:with-param name="name" select="'Description'"/>
        <xsl:with-param name="value"
                        select="concat(FIELD[@fieldname = 'TankUse']/@value, ' ', FIELD[@fieldname = 'TankType']/@value, ' ', FIELD[@fieldname = 'TankDescription']/@value)"/>
      </xsl:call-template>
    </RECORD>
  </xsl:template>

  <!-- Super-yacht tanks: the content at measurement is the fill level times the volume. -->
  <xsl:template match="INVITEM[@InvCode = 'sytank']/RECORD">
    <xsl:variable name="volume" select="FIELD[@fieldname = 'Volume']/@value"/>
    <xsl:variable name="levelM" select="FIELD[@fieldname = 'Level_M']/@value"/>
    <RECORD>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'InvItemId'"/>
      </xsl:call-template>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'Capacity'"/>
        <xsl:with-param name="from" select="'Volume'"/>
      </xsl:call-template>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'SG'"/>
      </xsl:call-template>
      <xsl:call-template name="field">
        <xsl:with-param name="name" select="'ConditionM'"/>
        <xsl:with-param name="value">
          <xsl:call-template name="product">
            <xsl:with-param name="a" select="string($levelM)"/>
            <xsl:with-param name="b" select="string($volume)"/>
          </xsl:call-template>
        </xsl:with-param>
      </xsl:call-template>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'LevelS'"/>
        <xsl:with-param name="from" select="'Level'"/>
      </xsl:call-template>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'LCG'"/>
      </xsl:call-template>
      <xsl:call-template name="copy">
        <xsl:with-param name="name" select="'VCG'"/>
      </xsl:call-template>
      <xsl:call-template name="field">
        <xsl:with-param name="name" select="'Description'"/>
        <xsl:with-param name="value"
                        select="concat(FIELD[@fieldname = 'Use']/@value, ' ', FIELD[@fieldname = 'Description']/@value)"/>
      </xsl:call-template>
    </RECORD>
  </xsl:template>

  <!-- a × b, where a missing (empty) value counts 0. -->
  <xsl:template name="product">
    <xsl:param name="a"/>
    <xsl:param name="b"/>
    <xsl:variable name="x">
      <xsl:choose>
        <xsl:when test="$a = ''">0</xsl:when>
        <xsl:otherwise>
          <xsl:value-of select="$a"/>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:variable name="y">
      <xsl:choose>
        <xsl:when test="$b = ''">0</xsl:when>
        <xsl:otherwise>
          <xsl:value-of select="$b"/>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:value-of select="number($x) * number($y)"/>
  </xsl:template>
</xsl:stylesheet>
